# Writes a gzipped manual page from a program's --help text, so that the page
# and the program never disagree.
# -DPROGRAM=<executable> -DNAME=<name> -DSECTION=<1|8> -DSUMMARY=<one line>
# -DVERSION=<version> -DOUT=<file.gz>
# A home of "~" makes per-user paths read as the reader's, not the builder's.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME HOME=~ ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help exits ${status}")
endif()
# roff: a backslash is written \e; a line may not start with "." or "'".
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER ${NAME} title)
file(WRITE ${OUT}.roff
".TH ${title} ${SECTION} \"\" \"Halvora ${VERSION}\" \"Halvora\"\n"
".SH NAME\n${NAME} \\- ${SUMMARY}\n"
".SH DESCRIPTION\n.nf\n${help}.fi\n"
".SH SEE ALSO\nhttps://halvora.app\n")
execute_process(COMMAND sh -c "gzip -9n < '${OUT}.roff' > '${OUT}'" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
