// The window tests' probe: a GTK module that the tests load into the real
// program through GTK_MODULES, so that the program itself carries no test
// code. Given HALVORA_SMOKE_SCREENSHOT, it finds the program's web view as it
// is put into its window, waits until the page has drawn the element that
// HALVORA_SMOKE_SELECTOR names (default "#root > *"), writes a snapshot of
// the view to the PNG file, then runs HALVORA_SMOKE_SCRIPT (an async function
// body) in the page and prints its result. It also prints the start-up
// phases it saw (startup_bench.sh) and passes the page's console to stdout.
//
// The page script may ask the probe for what a page cannot do itself, through
// `await window.webkit.messageHandlers.halvoraProbe.postMessage(request)`:
//   { pointer: [x, y] }     moves the real pointer over the view to (x, y)
//                           (CSS pixels from the view's top left; outside the
//                           view: the pointer leaves it), through GTK, so that
//                           WebKit makes the page's pointer and mouse events
//                           itself; answers once the event was handled.
//   { snapshot: "name" }    writes what the view shows to name.png in the folder
//                           HALVORA_SMOKE_SNAPSHOTS (nothing without it);
//                           answers the file's path, or "" when none.
//
// Lines on stdout: "smoke: drawn_ms=…", "smoke: phases …", "smoke: ready_ms=…
// title=… size=…x… snapshot=…", "smoke: script=…". Failures go to stderr as
// "halvora: smoke: …" and end the program with status 1.

#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Probe {
  std::string screenshotPath;
  std::string selector;
  std::string script;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  gint64 deadline = 0;  // monotonic µs; 0 until the page has loaded
  // Start-up phases seen here, in ms since exec, printed with the page's own
  // marks once the screen is drawn.
  std::vector<std::pair<std::string, long>> phases = {};
};

void logLine(const std::string& text) { std::fprintf(stderr, "halvora: %s\n", text.c_str()); }

// Milliseconds since the process was started (exec), from /proc.
long millisecondsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = content.rfind(')');
  if (close == std::string::npos) return -1;
  std::string_view rest = std::string_view(content).substr(close + 2);
  // Field 22 (starttime) is the 20th after the command name.
  for (int field = 3; field < 22; ++field) {
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return -1;
    rest.remove_prefix(space + 1);
  }
  const double started = std::stod(std::string(rest.substr(0, rest.find(' ')))) / double(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<long>((double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started) * 1000.0);
}

void notePhase(Probe& probe, const char* name) { probe.phases.emplace_back(name, millisecondsSinceExec()); }

// ---- the page script's requests ---------------------------------------------

// A motion (or, outside the view, a leave) event from the pointer device of
// the display, handed to the view as GTK hands it the real pointer's.
void movePointer(Probe* probe, double x, double y) {
  GtkWidget* widget = GTK_WIDGET(probe->view);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  const bool inside = x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(widget) &&
                      y < gtk_widget_get_allocated_height(widget);
  GdkEvent* event = gdk_event_new(inside ? GDK_MOTION_NOTIFY : GDK_LEAVE_NOTIFY);
  if (inside) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
  } else {
    event->crossing.window = GDK_WINDOW(g_object_ref(window));
    event->crossing.time = GDK_CURRENT_TIME;
    event->crossing.x = x;
    event->crossing.y = y;
    event->crossing.mode = GDK_CROSSING_NORMAL;
    event->crossing.detail = GDK_NOTIFY_ANCESTOR;
  }
  gdk_event_set_device(event, pointer);
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

struct PendingSnapshot {
  std::string path;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean onProbeRequest(WebKitUserContentManager*, JSCValue* request, WebKitScriptMessageReply* reply, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  JSCContext* context = jsc_value_get_context(request);
  if (jsc_value_object_has_property(request, "pointer")) {
    JSCValue* at = jsc_value_object_get_property(request, "pointer");
    JSCValue* x = jsc_value_object_get_property_at_index(at, 0);
    JSCValue* y = jsc_value_object_get_property_at_index(at, 1);
    movePointer(probe, jsc_value_to_double(x), jsc_value_to_double(y));
    g_object_unref(x);
    g_object_unref(y);
    g_object_unref(at);
    answer(reply, context, "moved");
    return TRUE;
  }
  if (jsc_value_object_has_property(request, "snapshot")) {
    const char* folder = g_getenv("HALVORA_SMOKE_SNAPSHOTS");
    if (folder == nullptr || *folder == '\0') {
      answer(reply, context, "");
      return TRUE;
    }
    JSCValue* name = jsc_value_object_get_property(request, "snapshot");
    gchar* text = jsc_value_to_string(name);
    auto* pending = new PendingSnapshot{std::string(folder) + "/" + text + ".png",
                                        webkit_script_message_reply_ref(reply),
                                        JSC_CONTEXT(g_object_ref(context))};
    g_free(text);
    g_object_unref(name);
    webkit_web_view_get_snapshot(
        probe->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer d) {
          std::unique_ptr<PendingSnapshot> snap(static_cast<PendingSnapshot*>(d));
          cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          const bool written =
              surface != nullptr && cairo_surface_write_to_png(surface, snap->path.c_str()) == CAIRO_STATUS_SUCCESS;
          if (surface != nullptr) cairo_surface_destroy(surface);
          answer(snap->reply, snap->context, written ? snap->path : "");
          webkit_script_message_reply_unref(snap->reply);
          g_object_unref(snap->context);
        },
        pending);
    return TRUE;
  }
  webkit_script_message_reply_return_error_message(reply, "the probe knows pointer and snapshot");
  return TRUE;
}

// Ends the program with status 1; the window goes first so that WebKit's
// helper processes see it close.
[[noreturn]] void failAndExit(Probe* probe, const std::string& why) {
  logLine("smoke: " + why);
  if (probe->window != nullptr) gtk_widget_destroy(probe->window);
  std::exit(1);
}

void pollPage(Probe* probe);

void onSnapshot(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (surface == nullptr ||
      cairo_surface_write_to_png(surface, probe->screenshotPath.c_str()) != CAIRO_STATUS_SUCCESS) {
    const std::string why = std::string("snapshot failed: ") + (error != nullptr ? error->message : "cannot write the file");
    g_clear_error(&error);
    if (surface != nullptr) cairo_surface_destroy(surface);
    failAndExit(probe, why);
  }
  cairo_surface_destroy(surface);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(probe->window), &width, &height);
  std::printf("smoke: ready_ms=%ld title=%s size=%dx%d snapshot=%s\n", millisecondsSinceExec(),
              gtk_window_get_title(GTK_WINDOW(probe->window)), width, height, probe->screenshotPath.c_str());
  std::fflush(stdout);
  // The window stays open for the test to inspect it; SIGTERM ends it.
  if (probe->script.empty()) return;
  webkit_web_view_call_async_javascript_function(
      probe->view, probe->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer) {
        GError* scriptError = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &scriptError);
        gchar* text = value != nullptr ? jsc_value_to_string(value) : g_strdup(scriptError->message);
        std::printf("smoke: script=%s\n", text);
        std::fflush(stdout);
        g_free(text);
        g_clear_error(&scriptError);
        if (value != nullptr) g_object_unref(value);
      },
      nullptr);
}

// The page's own marks, in ms since exec (`execEpoch`: exec as a Unix time
// in ms): document received, scripts run, first paint, last script, style
// sheet, font and engine module fetched.
constexpr const char* kPageMarks = R"JS(
  const since = (t) => Math.round(performance.timeOrigin + t - execEpoch);
  const nav = performance.getEntriesByType('navigation')[0];
  const marks = [['document', nav?.responseEnd], ['dom_interactive', nav?.domInteractive],
                 ['dom_content_loaded', nav?.domContentLoadedEventEnd]];
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  if (paint) marks.push(['first_contentful_paint', paint.startTime]);
  const last = (test) => Math.max(0, ...performance.getEntriesByType('resource').filter(test).map((e) => e.responseEnd));
  marks.push(['scripts_fetched', last((e) => /\.js$/.test(e.name))]);
  marks.push(['styles_fetched', last((e) => /\.css$/.test(e.name))]);
  marks.push(['fonts_fetched', last((e) => /\.woff2?$/.test(e.name))]);
  marks.push(['engine_fetched', last((e) => /\.wasm$/.test(e.name))]);
  return marks.filter(([, t]) => t > 0).map(([name, t]) => name + '=' + since(t)).join(' ');)JS";

void printPhases(Probe* probe) {
  std::string line = "smoke: phases";
  for (const auto& [name, ms] : probe->phases) line += " " + name + "=" + std::to_string(ms);
  const double execEpoch = double(g_get_real_time()) / 1000.0 - double(millisecondsSinceExec());
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "execEpoch", "d", execEpoch);
  auto* pending = new std::string(line);
  webkit_web_view_call_async_javascript_function(
      probe->view, kPageMarks, -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::string> host(static_cast<std::string*>(data));
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
        gchar* page = value != nullptr ? jsc_value_to_string(value) : g_strdup("");
        std::printf("%s %s\n", host->c_str(), page);
        std::fflush(stdout);
        g_free(page);
        if (value != nullptr) g_object_unref(value);
      },
      pending);
}

void onPageEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool ready = value != nullptr && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  g_clear_error(&error);
  if (ready) {
    const long drawn = millisecondsSinceExec();
    std::printf("smoke: drawn_ms=%ld\n", drawn);
    std::fflush(stdout);
    probe->phases.emplace_back("drawn", drawn);
    printPhases(probe);
    webkit_web_view_get_snapshot(probe->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 onSnapshot, probe);
    return;
  }
  if (g_get_monotonic_time() > probe->deadline)
    failAndExit(probe, "\"" + probe->selector + "\" did not appear within 60 s");
  g_timeout_add(20, [](gpointer d) { pollPage(static_cast<Probe*>(d)); return G_SOURCE_REMOVE; }, probe);
}

void pollPage(Probe* probe) {
  // Ready once the element is laid out, the fonts are in and two frames drew.
  static constexpr const char* kReady = R"JS(
    const element = document.querySelector(selector);
    if (!element) return false;
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;)JS";
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "selector", "s", probe->selector.c_str());
  webkit_web_view_call_async_javascript_function(probe->view, kReady, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                 nullptr, onPageEvaluated, probe);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (probe->deadline != 0) return;
  if (event == WEBKIT_LOAD_STARTED) notePhase(*probe, "load_started");
  if (event == WEBKIT_LOAD_COMMITTED) notePhase(*probe, "load_committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  notePhase(*probe, "load_finished");
  probe->deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  pollPage(probe);
}

// The program's web view, as it is put into its window: the probe attaches
// to it before the main loop delivers the first load event.
gboolean onParentSet(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!WEBKIT_IS_WEB_VIEW(widget)) return TRUE;
  GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(widget));
  if (parent == nullptr || !GTK_IS_WINDOW(parent)) return TRUE;
  probe->view = WEBKIT_WEB_VIEW(widget);
  probe->window = parent;
  notePhase(*probe, "view_created");
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(probe->view), TRUE);
  g_signal_connect(probe->view, "load-changed", G_CALLBACK(onLoadChanged), probe);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(probe->view);
  g_signal_connect(content, "script-message-with-reply-received::halvoraProbe", G_CALLBACK(onProbeRequest), probe);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "halvoraProbe", nullptr);
  g_signal_connect_after(probe->window, "show", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                           notePhase(*static_cast<Probe*>(d), "window_shown");
                         }),
                         probe);
  return FALSE;  // one view is enough
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void gtk_module_init(gint*, gchar***) {
  const char* path = g_getenv("HALVORA_SMOKE_SCREENSHOT");
  if (path == nullptr || *path == '\0') return;
  const char* selector = g_getenv("HALVORA_SMOKE_SELECTOR");
  const char* script = g_getenv("HALVORA_SMOKE_SCRIPT");
  // Lives as long as the program.
  auto* probe = new Probe{path, selector != nullptr && *selector != '\0' ? selector : "#root > *",
                          script != nullptr ? script : ""};
  notePhase(*probe, "toolkit_ready");
  // The widget class registers its signals when first used; the lookup needs it now.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, onParentSet, probe, nullptr);
}
