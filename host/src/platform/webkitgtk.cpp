// The Linux backend: one GTK 3 window holding a WebKitGTK view that is served
// from the embedded resource table under the private scheme.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content_policy.hpp"
#include "../core/bridge.hpp"
#include "../core/downloads.hpp"
#include "../core/messages.hpp"
#include "../core/resource_table.hpp"
#include "platform.hpp"
#include "system_services.hpp"

namespace halvora::host {

namespace {

// Opens links that the interface marks as opening in a new window through the
// `open` command, so that they reach the system browser (or mail or telephony
// program) instead of this window. Runs before the page's own scripts.
constexpr const char* kLinkInterceptionScript = R"JS((() => {
  const external = /^(https?:\/\/|mailto:|tel:)/;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented) return;
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [event.target];
    for (const node of path) {
      if (!(node instanceof Element) || node.localName !== 'a') continue;
      const href = typeof node.href === 'string' ? node.href : (node.href && node.href.baseVal) || '';
      if (node.getAttribute('target') !== '_blank' || href === '' || !external.test(href)) return;
      event.preventDefault();
      window.webkit.messageHandlers.halvora.postMessage({ command: 'open', path: href }).catch(() => {});
      return;
    }
  });
})();)JS";

struct App {
  const HostContext* context = nullptr;
  std::string pagePrefix;  // "halvora://app/"
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<SystemServices> services;
  int crashes = 0;
};

void logLine(const std::string& text) { std::fprintf(stderr, "halvora: %s\n", text.c_str()); }

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ---- resource protocol ------------------------------------------------------

void finishWithError(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The interface's content policy with the service's origin filled in.
std::string pagePolicy(std::string_view serviceUrl) {
  const auto scheme = serviceUrl.find("://");
  const std::string origin(scheme == std::string_view::npos ? std::string_view{}
                                                            : serviceUrl.substr(0, serviceUrl.find('/', scheme + 3)));
  std::string policy = pagePolicyTemplate();
  const std::string mark = origin.empty() ? " {{service}}" : "{{service}}";
  for (auto at = policy.find(mark); at != std::string::npos; at = policy.find(mark)) policy.replace(at, mark.size(), origin);
  return policy;
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr || g_strcmp0(g_uri_get_host(uri), std::string(app->context->host).c_str()) != 0) {
    if (uri != nullptr) g_uri_unref(uri);
    finishWithError(request, G_IO_ERROR_NOT_FOUND, "asset not found");
    return;
  }
  Response response = serveResource(*app->context->ui, g_uri_get_path(uri));
  g_uri_unref(uri);
  if (!response.ok) {
    logLine("resource request failed: " + response.error);
    finishWithError(request, G_IO_ERROR_NOT_FOUND, response.error);
    return;
  }

  auto* owned = new std::vector<std::uint8_t>(std::move(response.data));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, 200, "OK");
  webkit_uri_scheme_response_set_content_type(answer, response.mimeType.c_str());
  // fetch() (and so WebAssembly streaming compilation) reads the header, not
  // the response's content type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.mimeType.c_str());
  if (response.mimeType.rfind("text/html", 0) == 0)
    soup_message_headers_append(headers, "Content-Security-Policy", pagePolicy(app->context->serviceUrl).c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- navigation -------------------------------------------------------------

// Documents that may be shown: the interface's own pages, empty frames, and
// blob: URLs the interface made (file downloads).
bool isOwnDocument(const App& app, std::string_view uri) {
  const std::string origin(app.pagePrefix.substr(0, app.pagePrefix.size() - 1));
  return startsWith(uri, app.pagePrefix) || uri == origin || uri == "about:blank" || uri == "about:srcdoc" ||
         startsWith(uri, "blob:" + app.pagePrefix);
}

std::string schemeAndHost(const char* uri) {
  // Addresses can carry tokens in their path or query; the log keeps only
  // where they lead.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return "an unparsable address";
  std::string text = std::string(g_uri_get_scheme(parsed)) + "://" +
                     (g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "");
  g_uri_unref(parsed);
  return text;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* app = static_cast<App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && isOwnDocument(*app, uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  logLine("refused to navigate to " + schemeAndHost(uri != nullptr ? uri : "") +
          " (external addresses open through the open command)");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  logLine(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web process crashed" : "the web process ran out of memory");
  // A page that crashes on every load would loop; three attempts are enough.
  if (++app->crashes <= 3) webkit_web_view_reload(view);
}

// Page zoom stays at 100 %: the layout is designed for it, and WebKitGTK has
// no zoom key or wheel binding of its own, so nothing should change it.
void onZoomChanged(GObject* view, GParamSpec*, gpointer) {
  WebKitWebView* webView = WEBKIT_WEB_VIEW(view);
  if (webkit_web_view_get_zoom_level(webView) != 1.0) webkit_web_view_set_zoom_level(webView, 1.0);
}

// ---- printing and downloads ------------------------------------------------

// window.print() opens the system print dialog (WebKit's own handler, which
// runs after this one), preset to the page the print view is laid out for.
gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 10, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 10, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 10, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 10, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, setup);
  gtk_paper_size_free(a4);
  g_object_unref(setup);
  return FALSE;
}

std::string downloadFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder != nullptr && *folder != '\0') return folder;
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string path(fallback);
  g_free(fallback);
  return path;
}

// Tells the page where the file went (or that it failed); the interface
// shows it as a notification.
void reportDownload(App* app, const std::string& detailJson) {
  const std::string script =
      "window.dispatchEvent(new CustomEvent('halvora-download', {detail: " + detailJson + "}));";
  webkit_web_view_evaluate_javascript(app->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean onDecideDestination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const std::string folder = downloadFolder();
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string path =
      uniqueDownloadPath(folder, safeDownloadName(suggested != nullptr ? suggested : ""),
                         [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS) != FALSE; });
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void onDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data_full(G_OBJECT(download), "halvora-error", g_strdup(error != nullptr ? error->message : "failed"),
                         g_free);
}

void onDownloadFinished(WebKitDownload* download, gpointer data) {
  auto* app = static_cast<App*>(data);
  const auto* error = static_cast<const char*>(g_object_get_data(G_OBJECT(download), "halvora-error"));
  const char* destination = webkit_download_get_destination(download);
  if (error != nullptr || destination == nullptr) {
    logLine(std::string("download failed: ") + (error != nullptr ? error : "no destination"));
    reportDownload(app, nlohmann::json{{"ok", false}, {"error", error != nullptr ? error : "no destination"}}.dump(
                            -1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  std::string path = destination;
  if (startsWith(path, "file://")) {
    if (gchar* local = g_filename_from_uri(destination, nullptr, nullptr)) {
      path = local;
      g_free(local);
    }
  }
  logLine("download saved to " + path);
  reportDownload(app, nlohmann::json{{"ok", true}, {"path", path}}.dump(-1, ' ', false,
                                                                         nlohmann::json::error_handler_t::replace));
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), data);
  g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), data);
  g_signal_connect(download, "finished", G_CALLBACK(onDownloadFinished), data);
}

// ---- commands ---------------------------------------------------------------

// Holds what a reply needs until the command completes (maybe later).
struct PendingReply {
  JSCContext* jsContext;
  WebKitScriptMessageReply* reply;
  PendingReply(JSCContext* c, WebKitScriptMessageReply* r)
      : jsContext(JSC_CONTEXT(g_object_ref(c))), reply(webkit_script_message_reply_ref(r)) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(jsContext);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
};

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         gpointer data) {
  auto* app = static_cast<App*>(data);
  auto pending = std::make_shared<PendingReply>(jsc_value_get_context(value), reply);
  ReplyFn send = [pending](std::string json) {
    JSCValue* answer = jsc_value_new_from_json(pending->jsContext, json.c_str());
    webkit_script_message_reply_return_value(pending->reply, answer);
    g_object_unref(answer);
  };

  // Navigation never leaves the private scheme, so the page on show is ours;
  // this check keeps it that way should that ever change.
  const gchar* page = webkit_web_view_get_uri(app->view);
  if (page == nullptr || !startsWith(page, app->pagePrefix)) {
    send(R"({"ok":false,"error":"commands are accepted only from the application's own page"})");
    return TRUE;
  }
  gchar* json = jsc_value_to_json(value, 0);
  handleCommand(json != nullptr ? json : "", *app->services, send);
  g_free(json);
  return TRUE;
}

// ---- window -----------------------------------------------------------------

GList* loadIcons(const ResourceTable& icons) {
  GList* list = nullptr;
  for (const EmbeddedEntry& entry : icons.entries) {
    ExpandResult png = expandEntry(icons, entry);
    if (!png.ok) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, png.bytes.data(), png.bytes.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
        list = g_list_append(list, g_object_ref(pixbuf));
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  return list;
}

WebKitWebContext* createWebContext(App& app) {
  // Persistent per-user storage (local storage, IndexedDB, cache) shared by
  // every running instance.
  gchar* dataDir = g_build_filename(g_get_user_data_dir(), "halvora", "webdata", nullptr);
  gchar* cacheDir = g_build_filename(g_get_user_cache_dir(), "halvora", "webcache", nullptr);
  g_mkdir_with_parents(dataDir, 0700);
  g_mkdir_with_parents(cacheDir, 0700);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  WebKitWebContext* webContext = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  const std::string scheme(app.context->scheme);
  webkit_web_context_register_uri_scheme(webContext, scheme.c_str(), onSchemeRequest, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  g_signal_connect(webContext, "download-started", G_CALLBACK(onDownloadStarted), &app);
  return webContext;
}

std::string jsonString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The service address chosen at start, as a read-only value the page reads
// before its own scripts run (a user script: the page's content policy
// forbids inline scripts, and this needs no command).
std::string serviceUrlScript(std::string_view url) {
  return "Object.defineProperty(window, 'halvoraServiceUrl', {value: " + jsonString(url) +
         ", writable: false, configurable: false, enumerable: false});";
}

void addScript(WebKitUserContentManager* content, const char* source) {
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitUserContentManager* createContentManager(App& app) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  addScript(content, kLinkInterceptionScript);
  if (!app.context->serviceUrl.empty()) addScript(content, serviceUrlScript(app.context->serviceUrl).c_str());
  g_signal_connect(content, "script-message-with-reply-received::halvora", G_CALLBACK(onScriptMessage), &app);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, "halvora", nullptr)) {
    g_object_unref(content);
    return nullptr;
  }
  return content;
}

int run(App& app) {
  const HostContext& ctx = *app.context;
  const std::string appId(ctx.appId), productName(ctx.productName), title(ctx.windowTitle);
  g_set_prgname(appId.c_str());  // WM_CLASS / Wayland app id: matches the .desktop file
  g_set_application_name(productName.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s\n", std::string(messageText(Message::NoDisplay, hostLanguage())).c_str());
    return 1;
  }

  app.pagePrefix = std::string(ctx.scheme) + "://" + std::string(ctx.host) + "/";
  GdkAppLaunchContext* launchContext = gdk_display_get_app_launch_context(gdk_display_get_default());
  app.services = std::make_unique<SystemServices>(G_APP_LAUNCH_CONTEXT(launchContext));
  g_object_unref(launchContext);

  WebKitWebContext* webContext = createWebContext(app);
  WebKitUserContentManager* content = createContentManager(app);
  if (content == nullptr) {
    std::fprintf(stderr, "%s\n(the command handler could not be registered)\n",
                 std::string(messageText(Message::RunFailed, hostLanguage())).c_str());
    g_object_unref(webContext);
    return 1;
  }
  WebKitSettings* settings = webkit_settings_new();
  const std::string version(ctx.version);
  webkit_settings_set_user_agent_with_application_details(settings, productName.c_str(), version.c_str());
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Painted on the processor: the pages are forms and charts, and where no
  // graphics hardware answers (a virtual or remote display) the composited
  // path costs seconds at start.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext, "user-content-manager",
                                          content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(webContext);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(onDecidePolicy), &app);
  g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &app);
  g_signal_connect(app.view, "notify::zoom-level", G_CALLBACK(onZoomChanged), nullptr);
  g_signal_connect(app.view, "print", G_CALLBACK(onPrint), nullptr);

  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(app.window, std::string(ctx.windowLabel).c_str());
  gtk_window_set_role(GTK_WINDOW(app.window), std::string(ctx.windowLabel).c_str());
  gtk_window_set_title(GTK_WINDOW(app.window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(app.window), ctx.width, ctx.height);
  // The minimum is the view's size request, i.e. the window's inner size.
  gtk_widget_set_size_request(GTK_WIDGET(app.view), ctx.minWidth, ctx.minHeight);
  if (GList* icons = loadIcons(*ctx.icons)) {
    gtk_window_set_default_icon_list(icons);
    gtk_window_set_icon_list(GTK_WINDOW(app.window), icons);
    g_list_free_full(icons, g_object_unref);
  }
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));
  g_signal_connect(app.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<App*>(data)->window = nullptr;
                     if (gtk_main_level() > 0) gtk_main_quit();
                   }),
                   &app);
  g_unix_signal_add(SIGTERM, [](gpointer) { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
  g_unix_signal_add(SIGINT, [](gpointer) { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);

  webkit_web_view_load_uri(app.view, app.pagePrefix.c_str());
  gtk_widget_show_all(app.window);
  gtk_window_present(GTK_WINDOW(app.window));
  gtk_main();
  // Ended by a signal: close the view properly so that WebKit's helper
  // processes see it go.
  if (app.window != nullptr) gtk_widget_destroy(app.window);
  return 0;
}

}  // namespace

}  // namespace halvora::host

extern "C" __attribute__((visibility("default"))) int halvora_platform_main(const halvora::host::HostContext* context,
                                                                            int, char**) {
  using namespace halvora::host;
  try {
    App app;
    app.context = context;
    return run(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n(%s)\n", std::string(messageText(Message::RunFailed, hostLanguage())).c_str(), e.what());
    return 1;
  }
}
