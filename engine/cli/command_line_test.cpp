// halvora-plan's flags: what each one does to the planned input, and the
// command lines it refuses with their message.
#include <gtest/gtest.h>

#include <sstream>

#include <halvora/json.hpp>

#include "command_line.hpp"

namespace halvora::cli {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The input document the command line plans, as JSON.
Json plannedInput(const std::string& line) {
  const CommandLine parsed = parseCommandLine(words(line));
  EXPECT_TRUE(parsed.command) << line << ": " << parsed.error;
  if (!parsed.command) return Json();
  const BuiltInput built = buildInput(*parsed.command);
  EXPECT_TRUE(built.input) << line << ": " << built.error;
  return built.input ? toJson(*built.input) : Json();
}

struct FlagCase {
  const char* line;
  const char* pointer;  // into the DivePlanInput document
  Json expected;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.line << " -> " << c.pointer; }

class FlagTable : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagTable, SetsTheInput) {
  const FlagCase& c = GetParam();
  const Json input = plannedInput(c.line);
  const Json::json_pointer pointer(c.pointer);
  if (c.expected.is_null()) {  // absent
    EXPECT_TRUE(!input.contains(pointer) || input.at(pointer).is_null()) << c.line << ": " << input.at(pointer);
    return;
  }
  ASSERT_TRUE(input.contains(pointer)) << c.line << " has no " << c.pointer << " in " << input.dump(1);
  if (c.expected.is_number_float()) {
    EXPECT_NEAR(input.at(pointer).get<double>(), c.expected.get<double>(), 1e-9) << c.line;
  } else {
    EXPECT_EQ(input.at(pointer), c.expected) << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagTable,
    testing::Values(
        // The dive.
        FlagCase{"--depth 40 --time 20", "/maxDepth", 40},
        FlagCase{"--depth 40 --time 20", "/bottomTime", 20},
        FlagCase{"--depth=45 --time=25", "/maxDepth", 45},
        FlagCase{"--level 40:20 --level 21:5", "/levels/1/depth", 21},
        FlagCase{"--level 40:20 --level 21:5", "/levels/1/order", 1},
        FlagCase{"--level 40:20 --level 21:5", "/maxDepth", 40},
        FlagCase{"--level 30:10 --level 40:15 --level 21:5", "/bottomTime", 30},
        FlagCase{"--level 30:10 --level 40:15 --level 21:5", "/maxDepth", 40},
        // Cylinders: the back gas defaults to air in 12 L at 200 bar.
        FlagCase{"--depth 40 --time 20", "/tanks/0/gas/o2", 21},
        FlagCase{"--depth 40 --time 20", "/tanks/0/volume", 12},
        FlagCase{"--depth 40 --time 20", "/tanks/0/startPressure", 200},
        FlagCase{"--depth 40 --time 20", "/tanks/0/name", "Back Gas"},
        FlagCase{"--depth 40 --time 20 --gas 21/35@2x12/232", "/tanks/0/volume", 24},
        FlagCase{"--depth 40 --time 20 --gas 21/35@2x12/232", "/tanks/0/startPressure", 232},
        FlagCase{"--depth 40 --time 20 --gas 21/35@2x12/232", "/tanks/0/gasAvailable", 5568},
        FlagCase{"--depth 40 --time 20 --gas 21/35@2x12/232", "/tanks/0/gas/he", 35},
        FlagCase{"--depth 40 --time 20 --gas 21/35@2x12/232", "/tanks/0/gas/name", "Tx 21/35"},
        FlagCase{"--depth 40 --time 20 --gas EAN32@15/232", "/tanks/0/gas/o2", 32},
        FlagCase{"--depth 40 --time 20 --gas tx18/45", "/tanks/0/gas/he", 45},
        FlagCase{"--depth 40 --time 20 --gas 32", "/tanks/0/gas/he", 0},
        FlagCase{"--depth 30 --time 20 --gas 32 --gas air", "/tanks/1/name", "Back Gas Air"},
        FlagCase{"--depth 30 --time 20 --gas 32 --gas air", "/tanks/1/gas/isBottomGas", true},
        FlagCase{"--depth 40 --time 20 --deco 50/0@11.1/200", "/tanks/1/volume", 11.1},
        FlagCase{"--depth 40 --time 20 --deco 50/0@11.1/200", "/tanks/1/gas/isDecoGas", true},
        FlagCase{"--depth 40 --time 20 --deco 50/0@11.1/200", "/tanks/1/gas/isBottomGas", false},
        FlagCase{"--depth 40 --time 20 --deco 50/0@11.1/200", "/tanks/1/name", "Stage EAN 50"},
        FlagCase{"--depth 40 --time 20 --deco 50/0", "/tanks/1/startPressure", 200},
        FlagCase{"--depth 40 --time 20 --deco 50/0,oxygen@7/200", "/tanks/2/gas/o2", 100},
        FlagCase{"--depth 40 --time 20 --deco 50 --deco O2@7/200", "/tanks/2/volume", 7},
        // MOD from the ppO2 limits: floor(10 * (limit / fO2 - 1)).
        FlagCase{"--depth 30 --time 20 --gas 32", "/tanks/0/gas/mod", 33},
        FlagCase{"--depth 30 --time 20 --gas 32 --ppo2 1.2", "/tanks/0/gas/mod", 27},
        FlagCase{"--depth 40 --time 20 --deco 50", "/tanks/1/gas/mod", 22},
        FlagCase{"--depth 40 --time 20 --deco 50 --deco-ppo2 1.4", "/tanks/1/gas/mod", 18},
        // Settings.
        FlagCase{"--depth 40 --time 20 --sac 18", "/diverProfile/sacRate", 18},
        FlagCase{"--depth 40 --time 20 --deco-sac 13.5", "/diverProfile/decoSacRate", 13.5},
        FlagCase{"--depth 40 --time 20 --reserve 40 --deco 50", "/tanks/1/reservePressure", 40},
        FlagCase{"--depth 40 --time 20", "/tanks/0/reservePressure", 50},
        FlagCase{"--depth 40 --time 20 --gf 40/85", "/diverProfile/gfLow", 40},
        FlagCase{"--depth 40 --time 20 --gf 40/85", "/diverProfile/gfHigh", 85},
        FlagCase{"--depth 40 --time 20 --last-stop 6", "/diverProfile/lastStopDepth", 6},
        FlagCase{"--depth 40 --time 20 --stop-interval 2", "/diverProfile/decoStopsDistance", 2},
        FlagCase{"--depth 40 --time 20 --ppo2 1.3", "/diverProfile/activePpo2", 1.3},
        FlagCase{"--depth 40 --time 20 --deco-ppo2 1.5", "/diverProfile/decoPpo2", 1.5},
        FlagCase{"--depth 40 --time 20 --descent-speed 20", "/diverProfile/descentSpeed", 20},
        FlagCase{"--depth 40 --time 20 --ascent-speed 10", "/diverProfile/ascentSpeed", 10},
        FlagCase{"--depth 40 --time 20 --water fresh", "/environment/waterType", "fresh"},
        FlagCase{"--depth 40 --time 20 --water Salt", "/environment/waterType", "salt"},
        FlagCase{"--depth 40 --time 20 --altitude 1500", "/environment/altitude", 1500},
        // The rebreather.
        FlagCase{"--ccr --depth 40 --time 20", "/circuitType", "closed"},
        FlagCase{"--ccr --depth 40 --time 20", "/ccrConfig/diluent/o2", 21},
        FlagCase{"--ccr --depth 40 --time 20", "/ccrConfig/o2Tank/volume", 3},
        FlagCase{"--depth 40 --time 20 --setpoint 0.7/1.2", "/circuitType", "closed"},
        FlagCase{"--depth 40 --time 20 --setpoint 0.7/1.2", "/ccrConfig/setpoint/lowSetpoint", 0.7},
        FlagCase{"--depth 40 --time 20 --setpoint 0.7/1.2", "/ccrConfig/setpoint/highSetpoint", 1.2},
        FlagCase{"--ccr --depth 40 --time 20 --setpoint-switch 20", "/ccrConfig/setpoint/switchDepth", 20},
        FlagCase{"--ccr --depth 60 --time 20 --diluent 10/70@3/232", "/ccrConfig/diluent/he", 70},
        FlagCase{"--ccr --depth 60 --time 20 --diluent 10/70@3/232", "/ccrConfig/diluentTank/gas/he", 70},
        FlagCase{"--ccr --depth 60 --time 20 --diluent 10/70@3/232", "/ccrConfig/diluentTank/startPressure", 232},
        FlagCase{"--ccr --depth 40 --time 20 --oxygen 2/200", "/ccrConfig/o2Tank/volume", 2},
        FlagCase{"--ccr --depth 40 --time 20 --oxygen 2/200", "/ccrConfig/o2Tank/gas/o2", 100},
        FlagCase{"--ccr --depth 40 --time 20 --reserve 30", "/ccrConfig/o2Tank/reservePressure", 30},
        FlagCase{"--ccr --depth 40 --time 20 --bailout 21/35@11.1/200", "/bailoutConfig/enabled", true},
        FlagCase{"--ccr --depth 40 --time 20 --bailout 21/35@11.1/200 --bailout 50@7/200",
                 "/bailoutConfig/bailoutTanks/1/volume", 7},
        FlagCase{"--ccr --depth 40 --time 20 --bailout 21/35@11.1/200 --bailout 50@7/200",
                 "/bailoutConfig/bailoutTanks/0/name", "Bailout Tx 21/35"},
        FlagCase{"--ccr --depth 40 --time 20 --bailout 21/35@11.1/200 --bailout 50@7/200",
                 "/bailoutConfig/bailoutTanks/1/name", "Stage EAN 50"},
        FlagCase{"--ccr --depth 40 --time 20", "/bailoutConfig", nullptr}));

TEST(FlagTable, LevelGasSwitchesToThatCylinder) {
  const Json input = plannedInput("--level 40:20 --level 21:10:32 --gas 21/0@24/232 --gas 32@11.1/200");
  EXPECT_EQ(input["levels"][1]["gasId"], input["tanks"][1]["gas"]["id"]);
  // The first level names no cylinder (it keeps the bottom gas); a const
  // document's operator[] must not be asked for a missing key.
  EXPECT_NE(input["levels"][0].value("gasId", std::string()), input["tanks"][1]["gas"]["id"]);
}

TEST(FlagTable, SettingsApplyToADocument) {
  const CommandLine parsed = parseCommandLine(words("plan.json --sac 16 --gf 50/80 --reserve 60 --water fresh"));
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->file, "plan.json");
  DivePlanInput input;
  input.tanks.resize(2);
  applySettings(*parsed.command, input);
  EXPECT_EQ(input.diverProfile.sacRate, 16);
  EXPECT_EQ(input.diverProfile.gfLow, 50);
  EXPECT_EQ(input.diverProfile.gfHigh, 80);
  EXPECT_EQ(input.tanks[1].reservePressure, 60);
  EXPECT_EQ(input.environment.waterType, "fresh");
}

struct RefusedCase {
  const char* line;
  const char* message;  // part of the one-line error
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.line; }

class RefusedTable : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTable, SaysWhy) {
  const RefusedCase& c = GetParam();
  CommandLine parsed = parseCommandLine(words(c.line));
  std::string error = parsed.error;
  if (parsed.command) {
    const BuiltInput built = buildInput(*parsed.command);
    ASSERT_FALSE(built.input) << c.line << " was accepted";
    error = built.error;
  }
  EXPECT_NE(error.find(c.message), std::string::npos) << c.line << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, RefusedTable,
    testing::Values(
        RefusedCase{"--depth forty --time 20", "--depth expects M, got \"forty\""},
        RefusedCase{"--depth 40", "--depth and --time are both required"},
        RefusedCase{"--depth 40 --time 20 --level 30:10", "either --depth/--time or --level"},
        RefusedCase{"--level 40", "--level expects M:MIN[:GAS]"},
        RefusedCase{"--level 40:20:32@12/200", "--level expects M:MIN[:GAS]"},
        RefusedCase{"--level 40:20 --level 21:5:50", "no cylinder holds EAN 50"},
        RefusedCase{"--depth 40 --time 20 --gas 80/30", "80/30 is not a breathable mix"},
        RefusedCase{"--depth 40 --time 20 --gas 0", "0 is not a breathable mix"},
        RefusedCase{"--depth 40 --time 20 --gas 21/0@12", "--gas expects MIX[@CYL], got \"21/0@12\""},
        RefusedCase{"--depth 40 --time 20 --gas 21/0@0/200", "--gas expects MIX[@CYL]"},
        RefusedCase{"--depth 40 --time 20 --gas 21/0@1.5x12/200", "--gas expects MIX[@CYL]"},
        RefusedCase{"--depth 40 --time 20 --deco 50,", "--deco expects MIX[@CYL]"},
        RefusedCase{"--depth 40 --time 20 --gas nitrox", "--gas expects MIX[@CYL]"},
        RefusedCase{"--depth 40 --time 20 --gf 30", "--gf expects LOW/HIGH"},
        RefusedCase{"--depth 40 --time 20 --water brackish", "--water expects salt|fresh"},
        RefusedCase{"--depth 40 --time 20 --sac", "--sac needs a value: L/MIN"},
        RefusedCase{"--depth 40 --time 20 --sac fast", "--sac expects L/MIN"},
        RefusedCase{"--ccr --depth 40 --time 20 --bailout 21/0", "--bailout needs the cylinder"},
        RefusedCase{"--ccr --depth 40 --time 20 --gas 32", "a rebreather dive takes --diluent and --bailout"},
        RefusedCase{"--ccr --depth 40 --time 20 --oxygen 3", "--oxygen expects CYL"},
        RefusedCase{"--setpoint 1.3 --depth 40 --time 20", "--setpoint expects LOW/HIGH"},
        RefusedCase{"--depth 40 --time 20 --frobnicate", "unknown option --frobnicate"},
        RefusedCase{"--json=yes plan.json", "--json takes no value"},
        RefusedCase{"plan.json other.json", "only one input file"},
        RefusedCase{"plan.json --depth 40 --time 20", "either an input file or the dive flags"},
        RefusedCase{"--successive --sac 20 dives.json", "--successive reads its dives from a file"},
        RefusedCase{"--successive --print-input", "cannot be combined"}));

TEST(Usage, ListsEveryFlagOnce) {
  const std::string usage = usageText();
  for (const char* flag : {"--depth M", "--time MIN", "--level M:MIN[:GAS]", "--gas MIX[@CYL]", "--deco MIX[@CYL]",
                           "--ccr", "--setpoint LOW/HIGH", "--setpoint-switch M", "--diluent MIX[@CYL]",
                           "--oxygen CYL", "--bailout MIX@CYL", "--sac L/MIN", "--deco-sac L/MIN", "--reserve BAR",
                           "--gf LOW/HIGH", "--last-stop M", "--stop-interval M", "--ppo2 BAR", "--deco-ppo2 BAR",
                           "--water salt|fresh", "--altitude M", "--imperial", "--json", "--print-input", "--successive",
                           "--version", "--help"}) {
    EXPECT_NE(usage.find(std::string("  ") + flag), std::string::npos) << flag;
  }
  // The defaults shown are the engine's.
  for (const char* text : {"(default 20)", "(default 30/70)", "(default 1.6)", "(default 0.7/1.3)", "(default salt)"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(usage.find("default {"), std::string::npos) << usage;
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace halvora::cli
