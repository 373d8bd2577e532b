/*
 * Finds the user's language in the environment and supplies the host's own texts in it.
 * hostLanguage reads the locale variables in order of priority and reduces each to a code the
 * interface supports. messageText then looks that code up in a constant table. A compile-time
 * check ties the table to the language list in facts, so the two cannot drift apart.
 */
#include "messages.hpp"

#include <array>
#include <cstdlib>

#include "halvora/facts.hpp"

namespace halvora::host {

namespace {

// One language's row. The initializers below are positional, so the order of the fields must match
// the order of the texts in each row.
struct Texts {
  std::string_view language;
  std::string_view noDisplay;
  std::string_view runtimeMissing;
  std::string_view runFailed;
};

// English first: it stands in for a language without texts.
constexpr std::array<Texts, 7> kTexts{{
    {"en", "Halvora needs a graphical session: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set or "
     "reachable).",
     "Could not find the WebKitGTK runtime. Install it (Debian: apt install libwebkit2gtk-4.1-0 libsecret-1-0) "
     "and start Halvora again.",
     "Running the application failed."},
    {"fr", "Halvora a besoin d'une session graphique : aucun écran n'a été trouvé (DISPLAY et WAYLAND_DISPLAY sont "
     "absents ou injoignables).",
     "Impossible de trouver l'environnement d'exécution WebKitGTK. Installez-le (Debian : apt install "
     "libwebkit2gtk-4.1-0 libsecret-1-0) puis relancez Halvora.",
     "L'exécution de l'application a échoué."},
    {"de", "Halvora benötigt eine grafische Sitzung: Es wurde keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY "
     "fehlen oder sind nicht erreichbar).",
     "Die WebKitGTK-Laufzeitumgebung wurde nicht gefunden. Installieren Sie sie (Debian: apt install "
     "libwebkit2gtk-4.1-0 libsecret-1-0) und starten Sie Halvora erneut.",
     "Die Anwendung konnte nicht ausgeführt werden."},
    {"it", "Halvora richiede una sessione grafica: nessuno schermo trovato (DISPLAY e WAYLAND_DISPLAY mancano o non "
     "sono raggiungibili).",
     "Impossibile trovare il runtime WebKitGTK. Installalo (Debian: apt install libwebkit2gtk-4.1-0 "
     "libsecret-1-0) e avvia di nuovo Halvora.",
     "Esecuzione dell'applicazione non riuscita."},
    {"es", "Halvora necesita una sesión gráfica: no se encontró ninguna pantalla (DISPLAY y WAYLAND_DISPLAY no están "
     "definidas o no responden).",
     "No se encontró el entorno de ejecución de WebKitGTK. Instálelo (Debian: apt install libwebkit2gtk-4.1-0 "
     "libsecret-1-0) y vuelva a iniciar Halvora.",
     "No se pudo ejecutar la aplicación."},
    {"ru", "Для работы Halvora нужен графический сеанс: дисплей не найден (DISPLAY и WAYLAND_DISPLAY не заданы или "
     "недоступны).",
     "Не удалось найти среду выполнения WebKitGTK. Установите её (Debian: apt install libwebkit2gtk-4.1-0 "
     "libsecret-1-0) и снова запустите Halvora.",
     "Не удалось запустить приложение."},
    {"pl", "Halvora wymaga sesji graficznej: nie znaleziono ekranu (zmienne DISPLAY i WAYLAND_DISPLAY nie są "
     "ustawione lub ekran jest nieosiągalny).",
     "Nie znaleziono środowiska uruchomieniowego WebKitGTK. Zainstaluj je (Debian: apt install "
     "libwebkit2gtk-4.1-0 libsecret-1-0) i uruchom Halvora ponownie.",
     "Uruchomienie aplikacji nie powiodło się."},
}};

// Constexpr so that the static_assert below can run it while compiling.
constexpr bool hasTexts(std::string_view language) {
  for (const Texts& t : kTexts)
    if (t.language == language) return true;
  return false;
}
constexpr bool everyLanguageHasTexts() {
  for (std::string_view l : facts::kLanguages)
    if (!hasTexts(l)) return false;
  return true;
}
// Adding a language to facts::kLanguages without a row in kTexts stops the build here, instead of
// showing English to those users.
static_assert(everyLanguageHasTexts(), "every interface language needs the host's texts");

// "de_DE.UTF-8" → "de"; "C" / "POSIX" / unknown → "".
std::string_view supportedLanguage(std::string_view locale) {
  const std::string_view code = locale.substr(0, 2);
  // The code must end after two letters or be followed by a territory, charset or modifier. "de",
  // "de_DE" and "de@euro" pass; "deu" is refused rather than read as "de".
  if (locale.size() > 2 && locale[2] != '_' && locale[2] != '.' && locale[2] != '@') return {};
  // Returns the entry of the language list, not a piece of the argument, so the result does not
  // depend on how long the environment text lives.
  for (std::string_view l : facts::kLanguages) {
    if (l == code) return l;
  }
  return {};
}

}  // namespace

std::string hostLanguage() {
  // LANGUAGE is a colon-separated priority list; the others name one locale.
  if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
    std::string_view rest(list);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      // Entries without a supported language are skipped: "C:de_AT:fr" gives "de". In the last
      // entry colon is npos, and substr then takes all that is left.
      if (auto l = supportedLanguage(rest.substr(0, colon)); !l.empty()) return std::string(l);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Reached when LANGUAGE is unset, empty or names nothing supported. LC_ALL overrides
  // LC_MESSAGES, which overrides LANG, as POSIX orders them.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the search moves on to the next one.
    if (value == nullptr || *value == '\0') continue;
    if (auto l = supportedLanguage(value); !l.empty()) return std::string(l);
    return std::string(facts::kFallbackLanguage);  // the first locale variable that is set decides
  }
  return std::string(facts::kFallbackLanguage);
}

std::string_view messageText(Message message, std::string_view language) {
  // Starts at the English row, which stays chosen when no row matches the language. The returned
  // view points into constant storage and stays valid for the whole run.
  const Texts* found = &kTexts[0];
  for (const Texts& t : kTexts)
    if (t.language == language) found = &t;
  const Texts& t = *found;
  switch (message) {
    case Message::NoDisplay: return t.noDisplay;
    case Message::RuntimeMissing: return t.runtimeMissing;
    case Message::RunFailed: return t.runFailed;
  }
  // Only a value outside the enumeration gets here; it receives the general failure text.
  return t.runFailed;
}

}  // namespace halvora::host
