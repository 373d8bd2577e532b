#include "service/mail.hpp"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "halvora/facts.hpp"
#include "service/common.hpp"
#include "store/store.hpp"

namespace halvora::service {
namespace {

struct Texts {
  const char* lang;
  // verification, password reset, e-mail change (codes); e-mail changed
  // (a notice to the old address); sign-in code
  const char* subject[5];
  const char* intro[5];
  const char* greeting;    // followed by a comma
  const char* expires;
  const char* ignore;
};

// Message texts in the seven interface languages; English first, for a
// language without texts.
constexpr std::array<Texts, 7> kTexts = {{
    {"en",
     {"Verify your Halvora account", "Your Halvora password reset code", "Confirm your new Halvora e-mail address",
      "Your Halvora e-mail address was changed",
      "Your Halvora sign-in code"},
     {"Use this code to verify your e-mail address:", "Use this code to reset your password:",
      "Use this code to confirm your new e-mail address:",
      "The e-mail address of your Halvora account has just been changed to another address. If you did not do this, reset your password at once.",
      "Your account has had many sign-in attempts with a wrong password, so signing in now also needs this code. Enter it with your password:"},
     "Hello", "The code expires in 15 minutes.", "If you did not ask for this, you can ignore this message."},
    {"fr",
     {"Vérifiez votre compte Halvora", "Votre code de réinitialisation Halvora",
      "Confirmez votre nouvelle adresse e-mail Halvora",
      "L'adresse e-mail de votre compte Halvora a été modifiée",
      "Votre code de connexion Halvora"},
     {"Utilisez ce code pour vérifier votre adresse e-mail :", "Utilisez ce code pour réinitialiser votre mot de passe :",
      "Utilisez ce code pour confirmer votre nouvelle adresse e-mail :",
      "L'adresse e-mail de votre compte Halvora vient d'être remplacée par une autre adresse. Si vous n'êtes pas à l'origine de ce changement, réinitialisez votre mot de passe immédiatement.",
      "Votre compte a fait l'objet de nombreuses tentatives de connexion avec un mot de passe erroné ; pour vous connecter, saisissez maintenant ce code avec votre mot de passe :"},
     "Bonjour", "Le code expire dans 15 minutes.", "Si vous n'êtes pas à l'origine de cette demande, ignorez ce message."},
    {"de",
     {"Bestätigen Sie Ihr Halvora-Konto", "Ihr Halvora-Code zum Zurücksetzen des Passworts",
      "Bestätigen Sie Ihre neue Halvora-E-Mail-Adresse",
      "Ihre Halvora-E-Mail-Adresse wurde geändert",
      "Ihr Halvora-Anmeldecode"},
     {"Mit diesem Code bestätigen Sie Ihre E-Mail-Adresse:", "Mit diesem Code setzen Sie Ihr Passwort zurück:",
      "Mit diesem Code bestätigen Sie Ihre neue E-Mail-Adresse:",
      "Die E-Mail-Adresse Ihres Halvora-Kontos wurde soeben in eine andere Adresse geändert. Wenn Sie das nicht waren, setzen Sie Ihr Passwort sofort zurück.",
      "Für Ihr Konto gab es viele Anmeldeversuche mit falschem Passwort. Zum Anmelden geben Sie jetzt zusätzlich zu Ihrem Passwort diesen Code ein:"},
     "Hallo", "Der Code läuft in 15 Minuten ab.", "Wenn Sie das nicht angefordert haben, ignorieren Sie diese Nachricht."},
    {"it",
     {"Verifica il tuo account Halvora", "Il tuo codice di reimpostazione Halvora",
      "Conferma il tuo nuovo indirizzo e-mail Halvora",
      "Il tuo indirizzo e-mail Halvora è stato cambiato",
      "Il tuo codice di accesso Halvora"},
     {"Usa questo codice per verificare il tuo indirizzo e-mail:", "Usa questo codice per reimpostare la password:",
      "Usa questo codice per confermare il tuo nuovo indirizzo e-mail:",
      "L'indirizzo e-mail del tuo account Halvora è stato appena sostituito con un altro indirizzo. Se non sei stato tu, reimposta subito la password.",
      "Il tuo account ha ricevuto molti tentativi di accesso con una password errata: per accedere ora inserisci questo codice insieme alla password:"},
     "Ciao", "Il codice scade tra 15 minuti.", "Se non hai richiesto tu questa operazione, ignora questo messaggio."},
    {"es",
     {"Verifica tu cuenta de Halvora", "Tu código para restablecer la contraseña de Halvora",
      "Confirma tu nueva dirección de correo de Halvora",
      "Se ha cambiado tu dirección de correo de Halvora",
      "Tu código de inicio de sesión de Halvora"},
     {"Usa este código para verificar tu dirección de correo:", "Usa este código para restablecer tu contraseña:",
      "Usa este código para confirmar tu nueva dirección de correo:",
      "La dirección de correo de tu cuenta de Halvora se acaba de cambiar por otra. Si no has sido tú, restablece tu contraseña de inmediato.",
      "Tu cuenta ha recibido muchos intentos de inicio de sesión con una contraseña incorrecta, así que ahora para entrar necesitas también este código. Introdúcelo junto con tu contraseña:"},
     "Hola", "El código caduca en 15 minutos.", "Si no lo has solicitado, ignora este mensaje."},
    {"ru",
     {"Подтвердите учётную запись Halvora", "Код для сброса пароля Halvora", "Подтвердите новый адрес почты Halvora",
      "Адрес почты вашей учётной записи Halvora изменён",
      "Код входа в Halvora"},
     {"Введите этот код, чтобы подтвердить адрес электронной почты:", "Введите этот код, чтобы сбросить пароль:",
      "Введите этот код, чтобы подтвердить новый адрес электронной почты:",
      "Адрес электронной почты вашей учётной записи Halvora только что был заменён на другой. Если это сделали не вы, немедленно сбросьте пароль.",
      "В вашу учётную запись много раз пытались войти с неверным паролем, поэтому теперь для входа нужен ещё и этот код. Введите его вместе с паролем:"},
     "Здравствуйте", "Код действует 15 минут.", "Если вы этого не запрашивали, просто проигнорируйте это письмо."},
    {"pl",
     {"Potwierdź swoje konto Halvora", "Twój kod resetowania hasła Halvora", "Potwierdź nowy adres e-mail w Halvora",
      "Adres e-mail Twojego konta Halvora został zmieniony",
      "Twój kod logowania Halvora"},
     {"Użyj tego kodu, aby potwierdzić adres e-mail:", "Użyj tego kodu, aby zresetować hasło:",
      "Użyj tego kodu, aby potwierdzić nowy adres e-mail:",
      "Adres e-mail Twojego konta Halvora został właśnie zmieniony na inny. Jeśli to nie Ty, natychmiast zresetuj hasło.",
      "Na Twoje konto było wiele prób logowania z błędnym hasłem, dlatego do zalogowania potrzebny jest teraz także ten kod. Wpisz go razem z hasłem:"},
     "Cześć", "Kod wygasa za 15 minut.", "Jeśli to nie Ty, zignoruj tę wiadomość."},
}};

constexpr bool every_language_has_texts() {
  for (std::string_view language : facts::kLanguages) {
    bool found = false;
    for (const auto& t : kTexts) found = found || language == t.lang;
    if (!found) return false;
  }
  return true;
}
static_assert(every_language_has_texts(), "every interface language needs its e-mail texts");

const Texts& texts_for(const std::string& language) {
  for (const auto& t : kTexts)
    if (language == t.lang) return t;
  return kTexts[0];
}

const char* kind_name(MailKind k) {
  switch (k) {
    case MailKind::verification: return "verification";
    case MailKind::password_reset: return "password_reset";
    case MailKind::email_change: return "email_change";
    case MailKind::email_changed: return "email_changed";
    case MailKind::sign_in_code: return "sign_in_code";
  }
  return "unknown";
}

// RFC 2047 encoded-word for a header value that is not plain ASCII.
std::string header_text(const std::string& text) {
  for (unsigned char ch : text)
    if (ch >= 0x80) return "=?UTF-8?B?" + base64_encode(text) + "?=";
  return text;
}

// Header values never carry line breaks from user input.
std::string one_line(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != '\r' && ch != '\n') out += ch;
  return out;
}

std::string address_of(const std::string& from) {
  auto lt = from.find('<');
  auto gt = from.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) return from.substr(lt + 1, gt - lt - 1);
  return from;
}

std::string rfc5322_date(std::int64_t now) { return utc_time(now, "%a, %d %b %Y %H:%M:%S +0000"); }

struct Upload {
  const std::string* data;
  std::size_t offset = 0;
};

std::size_t read_payload(char* ptr, std::size_t size, std::size_t nmemb, void* userp) {
  auto* up = static_cast<Upload*>(userp);
  std::size_t room = size * nmemb;
  std::size_t left = up->data->size() - up->offset;
  std::size_t n = std::min(room, left);
  std::memcpy(ptr, up->data->data() + up->offset, n);
  up->offset += n;
  return n;
}

}  // namespace

Mailer::Mailer(MailConfig config) : config_(std::move(config)) {
  if (config_.smtp_url.empty() && !config_.folder.empty()) std::filesystem::create_directories(config_.folder);
}

void Mailer::send_code(store::Database& db, std::optional<std::int64_t> user_id, const std::string& to, MailKind kind,
                       const std::string& language, const std::string& code) const {
  send(db, user_id, to, kind, language, code);
}

void Mailer::send_notice(store::Database& db, std::optional<std::int64_t> user_id, const std::string& to,
                         MailKind kind, const std::string& language) const {
  send(db, user_id, to, kind, language, std::nullopt);
}

void Mailer::send(store::Database& db, std::optional<std::int64_t> user_id, const std::string& to, MailKind kind,
                  const std::string& language, const std::optional<std::string>& code) const {
  const Texts& t = texts_for(language);
  const int k = static_cast<int>(kind);
  const std::string subject = t.subject[k];
  const std::int64_t now = now_seconds();
  const std::string transport = config_.smtp_url.empty() ? "mail folder" : "SMTP";
  const std::int64_t email_id = db.transaction(true, [&](store::Connection& c) {
    auto id = store::q::insert_email(c, user_id, to, kind_name(kind), subject, "queued", now);
    store::q::insert_email_event(c, id, "queued", "handed to " + transport, now);
    return id;
  });

  std::string body = std::string(t.greeting) + ",\r\n\r\n" + t.intro[k] + "\r\n\r\n";
  if (code) body += "    " + *code + "\r\n\r\n" + t.expires + "\r\n" + t.ignore + "\r\n\r\n";
  body += "Halvora\r\n";
  std::string message = "From: " + one_line(config_.from) + "\r\nTo: " + one_line(to) + "\r\nSubject: " +
                        header_text(subject) + "\r\nDate: " + rfc5322_date(now) + "\r\nMessage-ID: <" +
                        random_token(16) + "@halvora>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; "
                        "charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\nX-Halvora-Type: " +
                        kind_name(kind) + "\r\n\r\n" + body;

  char stem[64];
  std::snprintf(stem, sizeof stem, "%012lld-%s", static_cast<long long>(email_id), kind_name(kind));
  std::string detail;
  const bool ok = deliver(to, message, stem, detail);
  if (ok && delivers_to_folder() && config_.console) {
    const auto file = std::filesystem::absolute(std::filesystem::path(config_.folder) / (std::string(stem) + ".eml"));
    const std::string line =
        "mail: " + std::string(kind_name(kind)) + " code for " + one_line(to) + " written to " + file.string() + "\n";
    const std::lock_guard lock(console_mutex_);
    *config_.console << line << std::flush;
  }
  db.transaction(true, [&](store::Connection& c) {
    store::q::set_email_status(c, email_id, ok ? "sent" : "failed", now_seconds());
    store::q::insert_email_event(c, email_id, ok ? "sent" : "failed", detail, now_seconds());
  });
  if (!ok) throw ApiError(502, "email_delivery_failed");
}

bool Mailer::deliver(const std::string& to, const std::string& message, const std::string& file_stem,
                     std::string& detail) const {
  if (config_.smtp_url.empty()) {
    namespace fs = std::filesystem;
    const fs::path dir(config_.folder);
    const fs::path tmp = dir / (file_stem + ".tmp");
    const fs::path dst = dir / (file_stem + ".eml");
    {
      std::ofstream out(tmp, std::ios::binary);
      out << message;
      out.flush();
      if (!out) {
        detail = "could not write the message file";
        return false;
      }
    }
    std::error_code ec;
    fs::rename(tmp, dst, ec);
    if (ec) {
      detail = "could not write the message file";
      return false;
    }
    detail = "written to " + dst.filename().string();
    return true;
  }

  CURL* curl = curl_easy_init();
  if (!curl) {
    detail = "SMTP client unavailable";
    return false;
  }
  Upload up{&message};
  // (Built with append: GCC 12 warns falsely about "<" + string at -O3.)
  const std::string to_path = std::string(1, '<').append(one_line(to)).append(1, '>');
  const std::string from = std::string(1, '<').append(address_of(config_.from)).append(1, '>');
  curl_slist* rcpt = curl_slist_append(nullptr, to_path.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, config_.smtp_url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_payload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &up);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode rc = curl_easy_perform(curl);
  long response = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    // curl's message names the failure class, never the URL's credentials.
    detail = std::string("SMTP: ") + curl_easy_strerror(rc);
    return false;
  }
  detail = "accepted by the SMTP server (" + std::to_string(response) + ")";
  return true;
}

}  // namespace halvora::service
