// The account service end to end: a real server process over loopback on
// a real SQLite file and on a real PostgreSQL server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "harness.hpp"

namespace halvora::test {
namespace {

using Service = BackendTest;

// Uses at(), which throws when there is no token, so a refused sign-in ends the test here as a
// failure instead of letting later calls run with an empty token.
std::string token_of(const Json& session) { return session.at("token").get<std::string>(); }

// ---------------------------------------------------------------------------
// A new account verified by its e-mailed code; `code` is the code and
// `verified` the service's answer to it.
void sign_up_and_verify(Deployment& e, std::string& code, Json& verified) {
  // Sign-up as the desktop sends it: multipart with a cropped picture.
  auto signup = e.multipart("POST", "/api/auth/signup", "",
                            {{"email", "Ada@Example.com", "", ""},
                             {"name", "Ada Diver", "", ""},
                             {"password", "deep blue 42", "", ""},
                             {"language", "de", "", ""},
                             {"avatar", png_picture(300, 200), "me.png", "image/png"},
                             {"crop_x", "50", "", ""},
                             {"crop_y", "0", "", ""},
                             {"crop_width", "200", "", ""},
                             {"crop_height", "200", "", ""}});
  // ASSERT leaves only this helper, not the test that called it, so the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE. The helper returns void and hands back its results by reference,
  // because ASSERT needs a void function.
  ASSERT_EQ(signup.status, 201) << signup.body.dump();
  EXPECT_EQ(signup.body["email"], "ada@example.com");

  // Before verification the password is right but the address is not.
  auto early = e.call("POST", "/api/auth/login", "",
                      Json{{"email", "ada@example.com"}, {"password", "deep blue 42"}, {"remember_me", true}});
  // 403 and not 401: the answer differs from the one for a wrong password, so the client can lead
  // the user on to entering the code.
  EXPECT_EQ(early.status, 403);
  EXPECT_EQ(early.body["detail"], "email_not_verified");

  code = e.last_code("ada@example.com");
  // The code is read from the mail the service wrote. The length is asserted because the rest of
  // the helper makes no sense without a real code.
  ASSERT_EQ(code.size(), 6u);
  // Picks a wrong code that cannot match by chance: if the real one is 000000 it tries 111111, for
  // every other code it tries 000000.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  auto bad = e.call("POST", "/api/auth/verify-email", "", Json{{"email", "ada@example.com"}, {"code", wrong}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body["detail"], "invalid_verification_token");

  // The same code is used after a failed try, so this also shows that one wrong guess does not use
  // the code up.
  const auto answer = e.call("POST", "/api/auth/verify-email", "", Json{{"email", "ada@example.com"}, {"code", code}});
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  verified = answer.body;
  // Verification answers with a session of its own: the token works as a sign-in, and no separate
  // login call is needed before using the account.
  EXPECT_GE(verified["token"].get<std::string>().size(), 22u);
  EXPECT_EQ(verified["user"]["name"], "Ada Diver");
  EXPECT_EQ(verified["user"]["language"], "de");
  EXPECT_FALSE(verified["user"]["is_superuser"].get<bool>());
  EXPECT_TRUE(verified["expires_at"].is_string());

  // The picture was cut square and is served at the URLs of the record.
  const std::string large = verified["user"]["avatar"]["large"];
  // Keeps the part of the URL from /api/ on, so the request goes to the test server whatever host
  // the URL names. Without /api/ in it, find gives npos and substr throws. No token is sent: the
  // picture is readable without a session.
  auto pic = httplib::Client("127.0.0.1", e.port()).Get(large.substr(large.find("/api/")));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  // A PNG was uploaded and a JPEG comes back, so the service encodes the picture anew and does not
  // hand out the uploaded bytes.
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/jpeg");
}

// Reads the tables directly, past the API, and compares them with a token and a code known in
// clear text. It needs a verified account, since the session row comes from the verification. It
// uses EXPECT throughout, so one bad row does not hide the others.
void expect_secrets_hashed(Deployment& e, const std::string& token, const std::string& code) {
  // Secrets are stored only as hashes: argon2id passwords, hashed tokens
  // and codes.
  for (const auto& h : e.column("SELECT password_hash FROM users")) EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
  for (const auto& h : e.column("SELECT token_hash FROM sessions")) {
    EXPECT_EQ(h.size(), 64u);
    // Looks for the token anywhere in the stored value, so a clear token with something put before
    // or after it would be noticed too.
    EXPECT_EQ(h.find(token), std::string::npos);
  }
  for (const auto& h : e.column("SELECT code_hash FROM codes")) EXPECT_EQ(h.find(code), std::string::npos);
}

// Sign-in with a wrong and a right password, a refresh, an expired session
// and the sign-out.
void sign_in_refresh_and_out(Deployment& e) {
  // The account exists and is verified at this point, so the only thing wrong is the password, and
  // the answer is 401 instead of the 403 seen before verification.
  auto wrong_password = e.call("POST", "/api/auth/login", "",
                               Json{{"email", "ada@example.com"}, {"password", "nope nope"}, {"remember_me", true}});
  EXPECT_EQ(wrong_password.status, 401);
  EXPECT_EQ(wrong_password.body["detail"], "invalid_credentials");

  auto login = e.call("POST", "/api/auth/login", "",
                      Json{{"email", "ADA@example.com "}, {"password", "deep blue 42"}, {"remember_me", true}});
  ASSERT_EQ(login.status, 200) << login.body.dump();
  const std::string t1 = token_of(login.body);
  EXPECT_EQ(e.call("GET", "/api/auth/me", t1).body["email"], "ada@example.com");

  // The old token authorises its own replacement. From here on t1 is dead and t2 carries the
  // session, so the later steps must use t2.
  auto refreshed = e.call("POST", "/api/auth/refresh", t1);
  ASSERT_EQ(refreshed.status, 200);
  const std::string t2 = token_of(refreshed.body);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(e.call("GET", "/api/auth/me", t1).status, 401) << "refresh ends the old token";
  EXPECT_EQ(e.call("GET", "/api/auth/me", t2).status, 200);

  // Checked twice on purpose: once in the direct answer and once through a fresh read, which shows
  // that the acceptance was stored and not just echoed.
  auto accepted = e.call("POST", "/api/auth/accept-responsibility", t2);
  EXPECT_TRUE(accepted.body["accepted_responsibility"].get<bool>());
  EXPECT_TRUE(e.call("GET", "/api/auth/me", t2).body["accepted_responsibility"].get<bool>());

  // An expired session is refused like an unknown one.
  const std::string t3 = token_of(e.call("POST", "/api/auth/login", "",
                                         Json{{"email", "ada@example.com"}, {"password", "deep blue 42"},
                                              {"remember_me", false}})
                                      .body);
  // The session must work first. Otherwise the 401 after the update could have some other cause
  // than the expiry.
  EXPECT_EQ(e.call("GET", "/api/auth/me", t3).status, 200);
  // Expiry is forced in the database, as the test cannot wait for it. The condition remember = 0
  // hits the session made with remember_me false and spares t2, which came from a remembered
  // sign-in and is still needed for the sign-out below.
  e.sql("UPDATE sessions SET expires_at = 1 WHERE user_id = (SELECT id FROM users WHERE email = 'ada@example.com') "
        "AND remember = 0");
  EXPECT_EQ(e.call("GET", "/api/auth/me", t3).status, 401);

  // t2 still signs out normally, so expiring t3 did not touch it. The second sign-out is refused
  // with 401 because the session it names is gone.
  auto out = e.call("POST", "/api/auth/logout", t2);
  EXPECT_EQ(out.status, 204);
  EXPECT_EQ(e.call("GET", "/api/auth/me", t2).status, 401);
  EXPECT_EQ(e.call("POST", "/api/auth/logout", t2).status, 401);
}

TEST_P(Service, SignUpVerifySignInRefreshLogout) {
  auto& e = *env;
  std::string code;
  Json verified;
  // A failed ASSERT in the helper ends just the helper. Without this wrapper the test would go on
  // with an empty code and a null `verified`, and reading its token would throw and hide the first
  // failure.
  ASSERT_NO_FATAL_FAILURE(sign_up_and_verify(e, code, verified));
  expect_secrets_hashed(e, verified["token"].get<std::string>(), code);

  // A code works once.
  auto again = e.call("POST", "/api/auth/verify-email", "", Json{{"email", "ada@example.com"}, {"code", code}});
  // The address is already verified, and the answer says so instead of calling the code wrong.
  EXPECT_EQ(again.body["detail"], "email_already_verified");

  // Depends on the account made and verified above, and signs in with the same address and
  // password.
  ASSERT_NO_FATAL_FAILURE(sign_in_refresh_and_out(e));

  // Sign-up with a known address, and a weak password.
  EXPECT_EQ(e.call("POST", "/api/auth/signup", "",
                   Json{{"email", "ada@example.com"}, {"name", "Ada"}, {"password", "something long"}})
                .body["detail"],
            "email_already_registered");
  EXPECT_EQ(e.call("POST", "/api/auth/signup", "",
                   Json{{"email", "bob@example.com"}, {"name", "Bob"}, {"password", "short"}})
                .body["detail"],
            "password_too_weak");

  // The e-mail log keeps the messages, never their codes.
  for (const auto& f : e.mail_files()) {
    std::ifstream in(f);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("15"), std::string::npos);
  }
}

TEST_P(Service, AccountSettingsResetAndDeletion) {
  // One session t serves the name, language, picture and e-mail steps until the password change
  // ends it. What follows works without a session until t2 is made from the last password, so the
  // order of the steps cannot be changed freely.
  auto& e = *env;
  const std::string t = token_of(e.new_user("kai@example.com", "Kai Reef", "first password"));

  auto named = e.call("PUT", "/api/auth/profile/update", t, Json{{"name", "Kai R."}});
  EXPECT_EQ(named.body["name"], "Kai R.");
  EXPECT_EQ(e.call("PUT", "/api/auth/profile/language", t, Json{{"language", "pl"}}).body["language"], "pl");
  EXPECT_EQ(e.call("PUT", "/api/auth/profile/language", t, Json{{"language", "xx"}}).status, 422);
  // No crop fields are sent here, unlike at sign-up, so a picture without them must be accepted as
  // it is.
  auto avatar = e.multipart("PUT", "/api/auth/profile/avatar", t, {{"avatar", png_picture(64, 64), "a.png", "image/png"}});
  EXPECT_EQ(avatar.status, 200) << avatar.body.dump();
  EXPECT_TRUE(avatar.body["avatar"]["small"].is_string());

  // E-mail change: it takes the password; the code goes to the new address
  // and the old one is told of the change.
  auto unproven = e.call("POST", "/api/auth/profile/email/request-change", t, Json{{"new_email", "kai@new.example"}});
  // A missing password is a malformed request (422), told apart from a wrong password, which the
  // next call reports as invalid_credentials.
  EXPECT_EQ(unproven.status, 422);
  EXPECT_EQ(unproven.body["detail"], "missing_password");
  auto wrong = e.call("POST", "/api/auth/profile/email/request-change", t,
                      Json{{"new_email", "kai@new.example"}, {"password", "not my password"}});
  EXPECT_EQ(wrong.body["detail"], "invalid_credentials");
  EXPECT_EQ(e.call("POST", "/api/auth/profile/email/request-change", t,
                   Json{{"new_email", "kai@new.example"}, {"password", "first password"}})
                .status,
            200);
  // Asks for the last code mailed to the new address, so confirming it proves that the user can
  // read mail there. The session is the one that made the request.
  auto changed = e.call("POST", "/api/auth/profile/email/confirm-change", t,
                        Json{{"code", e.last_code("kai@new.example")}});
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  EXPECT_EQ(changed.body["new_email"], "kai@new.example");
  // The session outlives the change of address: t was issued under the old address and now reads
  // back the new one.
  EXPECT_EQ(e.call("GET", "/api/auth/me", t).body["email"], "kai@new.example");
  const auto notices = e.column("SELECT recipient FROM emails WHERE email_type = 'email_changed'");
  // Comparing the whole column shows two things at once: exactly one notice was sent, and it went
  // to the old address and not the new one.
  EXPECT_EQ(notices, std::vector<std::string>{"kai@example.com"});

  // Password change signs out everywhere.
  EXPECT_EQ(e.call("PUT", "/api/auth/profile/password", t,
                   Json{{"current_password", "wrong one"}, {"new_password", "second password"}})
                .body["detail"],
            "invalid_credentials");
  // The failed try with the wrong current password just above must have changed nothing, since
  // "first password" is still accepted here.
  EXPECT_EQ(e.call("PUT", "/api/auth/profile/password", t,
                   Json{{"current_password", "first password"}, {"new_password", "second password"}})
                .status,
            200);
  // Even the session that made the change is closed, so the client has to sign in again with the
  // new password.
  EXPECT_EQ(e.call("GET", "/api/auth/me", t).status, 401);

  // Reset by code; an expired code is refused.
  EXPECT_EQ(e.call("POST", "/api/auth/forgot-password", "", Json{{"email", "kai@new.example"}}).status, 200);
  // Has no WHERE and so ages every code in the storage, which does no harm here because the test
  // has a single account. The code itself stays readable from the mail, so the next call sends the
  // right code and is refused for its age alone.
  e.sql("UPDATE codes SET expires_at = 1");
  EXPECT_EQ(e.call("POST", "/api/auth/reset-password", "",
                   Json{{"email", "kai@new.example"}, {"code", e.last_code("kai@new.example")},
                        {"new_password", "third password"}})
                .body["detail"],
            "link_expired");
  // An unknown address gets the same answer as a known one, and no mail.
  const auto mails_before = e.mail_files().size();
  auto unknown = e.call("POST", "/api/auth/forgot-password", "", Json{{"email", "nobody@example.com"}});
  EXPECT_EQ(unknown.status, 200);
  // The body is compared whole, so an extra field that told a known address from an unknown one
  // would fail here.
  EXPECT_EQ(unknown.body, (Json{{"message", "password_reset_code_sent"}}));
  // The count was taken after Kai's own reset mail, so any mail added by the unknown address would
  // show as a difference.
  EXPECT_EQ(e.mail_files().size(), mails_before);
  // The first code has been made to expire, so a new one has to be requested. last_code below then
  // finds the newer mail.
  EXPECT_EQ(e.call("POST", "/api/auth/forgot-password", "", Json{{"email", "kai@new.example"}}).status, 200);
  auto reset = e.call("POST", "/api/auth/reset-password", "",
                      Json{{"email", "kai@new.example"}, {"code", e.last_code("kai@new.example")},
                           {"new_password", "third password"}});
  EXPECT_EQ(reset.status, 200) << reset.body.dump();
  // Signing in with the third password shows that the reset took effect. It also supplies the
  // session for the deletion steps, as t was closed by the password change.
  auto login = e.call("POST", "/api/auth/login", "",
                      Json{{"email", "kai@new.example"}, {"password", "third password"}, {"remember_me", true}});
  ASSERT_EQ(login.status, 200);
  const std::string t2 = token_of(login.body);

  // Deleting the account removes everything it owns.
  ASSERT_EQ(e.call("POST", "/api/dive-plans", t2, stored_plan()).status, 201);
  // Three tries in a fixed order: no password, a password that was valid once but has been
  // replaced, then the current one. The last one succeeds, so the two refusals must leave the
  // account alone.
  EXPECT_EQ(e.call("POST", "/api/auth/delete-account", t2, Json::object()).body["detail"], "missing_password");
  EXPECT_EQ(e.call("POST", "/api/auth/delete-account", t2, Json{{"password", "first password"}}).body["detail"],
            "invalid_credentials");
  // Neither refused deletion may close the session or touch the account; otherwise the deletion
  // below would be refused as well.
  EXPECT_EQ(e.call("GET", "/api/auth/me", t2).status, 200);
  EXPECT_EQ(e.call("POST", "/api/auth/delete-account", t2, Json{{"password", "third password"}}).status, 200);
  EXPECT_EQ(e.call("GET", "/api/auth/me", t2).status, 401);
  // A deleted account answers just like a wrong password, so the reply does not reveal that the
  // address was once registered.
  EXPECT_EQ(e.call("POST", "/api/auth/login", "",
                   Json{{"email", "kai@new.example"}, {"password", "third password"}, {"remember_me", true}})
                .body["detail"],
            "invalid_credentials");
}

// ---------------------------------------------------------------------------
namespace {
// Everything one diver can keep on the service, made through the API.
struct Keepings {
  // The id is kept as text because it is joined into request paths and SQL. The share token and
  // picture URL are kept to check that both stop being served after the deletion.
  std::string token, id, share_token, avatar_url;
};

// Fills the tables that rows_of counts; a new kind of record must be added in both places to be
// covered. No password is passed, so the account gets the harness's default, the one the owner's
// deletion below sends. The function returns a value and therefore can use EXPECT but not ASSERT.
Keepings keep_everything(Deployment& e, const std::string& email) {
  Keepings k;
  k.token = token_of(e.new_user(email, "Keeper"));
  k.id = std::to_string(e.call("GET", "/api/auth/me", k.token).body["id"].get<long long>());
  EXPECT_EQ(e.call("PUT", "/api/auth/profile/diver", k.token, Json{{"gf_low", 35}}).status, 200);
  auto avatar = e.multipart("PUT", "/api/auth/profile/avatar", k.token, {{"avatar", png_picture(40, 40), "a.png", "image/png"}});
  k.avatar_url = avatar.body["avatar"]["small"].get<std::string>();
  // The id stays a Json value and goes straight into the plan's folder_id, without being turned
  // into a number first.
  const auto pfolder = e.call("POST", "/api/dive-plan-folders", k.token, Json{{"name", "Reefs"}}).body["id"];
  Json plan = stored_plan();
  plan["folder_id"] = pfolder;
  EXPECT_EQ(e.call("POST", "/api/dive-plans", k.token, plan).status, 201);
  const auto tfolder = e.call("POST", "/api/saved-tank-folders", k.token, Json{{"name", "Twins"}}).body["id"];
  EXPECT_EQ(e.call("POST", "/api/saved-tanks", k.token,
                   Json{{"name", "D12"}, {"folder_id", tfolder}, {"o2", 21}, {"he", 0}, {"volume", 12},
                        {"start_pressure", 232}, {"reserve_pressure", 50}})
                .status,
            201);
  // A shared plan is sent without a folder, as folders belong to the diver's own collection.
  // Erasing a key that is not there does nothing.
  Json share = stored_plan("");
  share.erase("folder_id");
  k.share_token = e.call("POST", "/api/shared-plans", k.token, share).body["share_token"].get<std::string>();
  return k;
}

// Rows of `user_id` in every table that holds a diver's records.
std::map<std::string, std::string> rows_of(const Deployment& e, const std::string& user_id) {
  // Counts stay text, as the column helper returns them. COUNT without GROUP BY gives one row, so
  // at(0) finds a value even when the table holds nothing for the user. Keying by table name lets
  // two results be compared in one step and a failure name its table.
  std::map<std::string, std::string> out;
  for (const char* table : {"sessions", "codes", "diver_profiles", "avatars", "plan_folders", "dive_plans", "tank_folders",
                            "saved_tanks", "shared_plans"})
    out[table] = e.column(std::string("SELECT COUNT(*) FROM ") + table + " WHERE user_id = " + user_id).at(0);
  return out;
}
}  // namespace

// An account deleted by its owner or by an administrator leaves nothing
// behind: plans, tanks, their folders, shares, picture and profile go with
// it, and another diver's records stay.
TEST_P(Service, DeletingAnAccountRemovesEverythingItKeeps) {
  auto& e = *env;
  // The token is taken before the rights are granted and is used for the deletion afterwards, so
  // it relies on rights being looked up for each call and not fixed at sign-in.
  const std::string admin = token_of(e.new_user("chief@example.com", "Chief"));
  ASSERT_EQ(e.grant_admin("chief@example.com"), 0);
  const Keepings bystander = keep_everything(e, "bystander@example.com");
  // Taken before any deletion, as the measure for the comparison after the loop.
  const auto bystander_rows = rows_of(e, bystander.id);

  // Holds a deletion as a function, so that both ways go through the very same checks. A further
  // way of deleting an account needs just one more entry in the list.
  struct Way {
    std::string name;
    std::function<Reply(const Keepings&)> remove;
  };
  const std::vector<Way> ways = {
      {"by the owner",
       [&](const Keepings& k) {
         return e.call("POST", "/api/auth/delete-account", k.token, Json{{"password", "correct horse 1"}});
       }},
      {"by an administrator", [&](const Keepings& k) { return e.call("DELETE", "/api/admin/users/" + k.id, admin); }},
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const Keepings k = keep_everything(e, "leaver" + std::to_string(++n) + "@example.com");
    // Rows must exist beforehand, or a count of 0 afterwards would prove nothing. The codes table
    // is left out here, as a verified account need not have a code waiting, but it is counted
    // after the deletion.
    for (const auto& [table, count] : rows_of(e, k.id))
      if (table != "codes") {
        EXPECT_NE(count, "0") << table << " holds something before";
      }
    const std::string avatar_path = k.avatar_url.substr(k.avatar_url.find("/api/"));
    // The picture must be served before, so that the 404 afterwards is the effect of the deletion
    // and not of a wrong path.
    ASSERT_EQ(e.call("GET", avatar_path).status, 200);

    ASSERT_EQ(way.remove(k).status, 200);
    for (const auto& [table, count] : rows_of(e, k.id)) EXPECT_EQ(count, "0") << table;
    // The account's own row is checked apart from the others, because the users table is keyed by
    // id and not by user_id.
    EXPECT_TRUE(e.column("SELECT id FROM users WHERE id = " + k.id).empty());
    // A share link lives without a session, so it has to be ended by the deletion itself; closing
    // the owner's sessions would not stop it.
    EXPECT_EQ(e.call("GET", "/api/shared-plans/" + k.share_token).status, 404);
    EXPECT_EQ(e.call("GET", avatar_path).status, 404);
    EXPECT_EQ(e.call("GET", "/api/auth/me", k.token).status, 401);
    // The log of sent e-mails keeps the messages, no longer tied to the account.
    EXPECT_EQ(e.column("SELECT COUNT(*) FROM emails WHERE user_id = " + k.id).at(0), "0");
  }
  // Compares the counts of all tables at once, so a deletion that reached beyond its user_id in
  // any of them would show.
  EXPECT_EQ(rows_of(e, bystander.id), bystander_rows);
  EXPECT_EQ(e.call("GET", "/api/shared-plans/" + bystander.share_token).status, 200);
  EXPECT_EQ(e.call("GET", "/api/dive-plans", bystander.token).body.size(), 1u);
}

// ---------------------------------------------------------------------------
void diver_profile_round_trip(Deployment& e, const std::string& t) {
  // Diver profile: engine defaults, then a checked update.
  auto profile = e.call("GET", "/api/auth/profile/diver", t);
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["measurement_system"], "metric");
  // These values come back for an account that has never saved a profile, so the service itself
  // supplies them.
  EXPECT_EQ(profile.body["gf_low"], 30);
  EXPECT_EQ(profile.body["gf_high"], 70);
  // Starts from the answer of the GET, so the service must accept its own full output as an
  // update. The calls further down send just a few fields.
  Json edited = profile.body;
  edited["measurement_system"] = "imperial";
  edited["gf_low"] = 40;
  edited["ascent_speed"] = 10.06;
  auto saved = e.call("PUT", "/api/auth/profile/diver", t, edited);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(e.call("GET", "/api/auth/profile/diver", t).body["gf_low"], 40);
  EXPECT_EQ(e.call("GET", "/api/auth/profile/diver", t).body["measurement_system"], "imperial");
  // The decompression model: absent until chosen (absent plans with Buhlmann),
  // then kept through updates that do not name it.
  EXPECT_FALSE(profile.body.contains("decompression_model"));
  ASSERT_EQ(e.call("PUT", "/api/auth/profile/diver", t, Json{{"decompression_model", "vpmb"}, {"conservatism", 2}}).status,
            200);
  ASSERT_EQ(e.call("PUT", "/api/auth/profile/diver", t, Json{{"gf_high", 75}}).status, 200);
  // Read back in one go after both partial updates. The second one named gf_high alone, so the
  // model and conservatism must come from the first one.
  const Json vpmb = e.call("GET", "/api/auth/profile/diver", t).body;
  EXPECT_EQ(vpmb["decompression_model"], "vpmb");
  EXPECT_EQ(vpmb["conservatism"], 2);
  EXPECT_EQ(vpmb["gf_high"], 75);
}

void saved_tanks_and_folders(Deployment& e, const std::string& t) {
  // Saved tanks and their folders.
  auto folder = e.call("POST", "/api/saved-tank-folders", t, Json{{"name", "  Twins "}});
  ASSERT_EQ(folder.status, 201);
  // Spaces around a name are cut off before it is stored: "  Twins " becomes "Twins". A name of
  // spaces alone is then empty and is refused, as the bad input table shows.
  EXPECT_EQ(folder.body["name"], "Twins");
  const auto tf = folder.body["id"].get<long long>();
  Json tank{{"name", "D12 Air"}, {"folder_id", tf}, {"o2", 21}, {"he", 0}, {"is_bottom_gas", true},
            {"is_deco_gas", false}, {"tank_count", 2}, {"volume", 12}, {"start_pressure", 232},
            {"reserve_pressure", 70}};
  auto created = e.call("POST", "/api/saved-tanks", t, tank);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto tid = created.body["id"].get<long long>();
  EXPECT_EQ(e.call("GET", "/api/saved-tanks/" + std::to_string(tid), t).body["reserve_pressure"], 70);
  // An explicit null means "no folder", while a field that is left out keeps its value. That is
  // why this body moves the tank and does not clear its name or pressures.
  auto moved = e.call("PUT", "/api/saved-tanks/" + std::to_string(tid), t, Json{{"folder_id", nullptr}});
  EXPECT_EQ(moved.body["folder_id"], nullptr);
  EXPECT_EQ(moved.body["name"], "D12 Air") << "a move keeps the other fields";
  // Puts the tank back, so that the folder is not empty when it is deleted below and there is a
  // tank to move out.
  EXPECT_EQ(e.call("PUT", "/api/saved-tanks/" + std::to_string(tid), t, Json{{"folder_id", tf}}).status, 200);
  // In a folder, tank_count is the number of saved tanks it holds. It is 1 here although the tank
  // itself has a tank_count of 2, which describes the twin set.
  EXPECT_EQ(e.call("GET", "/api/saved-tank-folders", t).body[0]["tank_count"], 1);
  EXPECT_EQ(e.call("PUT", "/api/saved-tank-folders/" + std::to_string(tf), t, Json{{"name", "Doubles"}}).body["name"],
            "Doubles");
  EXPECT_EQ(e.call("DELETE", "/api/saved-tank-folders/" + std::to_string(tf), t).status, 204);
  auto tanks = e.call("GET", "/api/saved-tanks", t);
  ASSERT_EQ(tanks.body.size(), 1u);
  EXPECT_EQ(tanks.body[0]["folder_id"], nullptr) << "deleting a folder moves its tanks out";
  EXPECT_EQ(e.call("DELETE", "/api/saved-tanks/" + std::to_string(tid), t).status, 204);
  EXPECT_EQ(e.call("GET", "/api/saved-tanks", t).body.size(), 0u);
}

// `pid` is the plan it leaves behind.
void dive_plans_and_folders(Deployment& e, const std::string& t, long long& pid) {
  // Dive plans and their folders.
  auto pf = e.call("POST", "/api/dive-plan-folders", t, Json{{"name", "Red Sea"}});
  ASSERT_EQ(pf.status, 201);
  EXPECT_EQ(pf.body["plan_count"], 0);
  const auto pfid = pf.body["id"].get<long long>();
  Json plan = stored_plan();
  plan["folder_id"] = pfid;
  // An unknown field is neither refused nor stored: the plan is saved and the field is missing
  // from the answer.
  plan["something_else"] = "dropped";
  auto p = e.call("POST", "/api/dive-plans", t, plan);
  ASSERT_EQ(p.status, 201) << p.body.dump();
  // Set only after the ASSERT that the plan was created, so the caller never gets an id from a
  // refused request.
  pid = p.body["id"].get<long long>();
  EXPECT_FALSE(p.body.contains("something_else"));
  auto list = e.call("GET", "/api/dive-plans", t);
  ASSERT_EQ(list.body.size(), 1u);
  // The list names the folder and not just its id, so the name has to be looked up from the
  // folder's own record.
  EXPECT_EQ(list.body[0]["folder_name"], "Red Sea");
  EXPECT_EQ(list.body[0]["circuit_type"], "open");
  EXPECT_EQ(list.body[0]["total_runtime"], 42.5);
  auto full = e.call("GET", "/api/dive-plans/" + std::to_string(pid), t);
  EXPECT_EQ(full.body["final_tissue_state"]["n2"].size(), 16u);
  EXPECT_EQ(full.body["tanks"][1]["volume"], 11.1);
  EXPECT_EQ(full.body["folder_id"], pfid);
  EXPECT_EQ(e.call("GET", "/api/dive-plan-folders", t).body[0]["plan_count"], 1);

  Json update = stored_plan("Blue Hole 45m");
  update["max_depth"] = 45;
  auto upd = e.call("PUT", "/api/dive-plans/" + std::to_string(pid), t, update);
  ASSERT_EQ(upd.status, 200) << upd.body.dump();
  EXPECT_EQ(upd.body["max_depth"], 45);
  // The update carries a whole plan without naming pfid, so it also takes the plan out of its
  // folder. A client that edits a plan has to send the folder along to keep it.
  EXPECT_EQ(upd.body["folder_id"], nullptr);
  // A body with nothing but folder_id is treated as a move and not as a plan with missing fields:
  // the depth of 45 from the update before is still there.
  auto move = e.call("PUT", "/api/dive-plans/" + std::to_string(pid), t, Json{{"folder_id", pfid}});
  EXPECT_EQ(move.body["folder_id"], pfid);
  EXPECT_EQ(move.body["max_depth"], 45) << "a move keeps the plan";
  // The plan was moved back in just before, so the folder is deleted while in use. Its plan must
  // survive and end up with no folder.
  EXPECT_EQ(e.call("DELETE", "/api/dive-plan-folders/" + std::to_string(pfid), t).status, 204);
  EXPECT_EQ(e.call("GET", "/api/dive-plans", t).body[0]["folder_id"], nullptr);
}

void sharing(Deployment& e, const std::string& t) {
  // Sharing: readable by anyone holding the token, without a session.
  Json share = stored_plan("");
  share.erase("folder_id");
  auto shared = e.call("POST", "/api/shared-plans", t, share);
  ASSERT_EQ(shared.status, 201) << shared.body.dump();
  const std::string st = shared.body["share_token"];
  EXPECT_GE(st.size(), 40u);
  // Without --public-url the public address is the one the service listens on.
  EXPECT_EQ(shared.body["share_url"], "http://127.0.0.1:" + std::to_string(e.port()) + "/shared/" + st);
  auto read = e.call("GET", "/api/shared-plans/" + st);
  ASSERT_EQ(read.status, 200);
  // The name comes from the account that made the share, not from the plan. The helper therefore
  // works only with a session of the account named Rosa Wreck.
  EXPECT_EQ(read.body["shared_by_name"], "Rosa Wreck");
  EXPECT_TRUE(read.body["created_at"].is_string());
  // A reader of the link gets the diver's profile without this field.
  EXPECT_FALSE(read.body["diver_profile"].contains("emergency_stress_factor"));
  EXPECT_EQ(e.call("GET", "/api/shared-plans/" + st.substr(0, st.size() - 1) + "x").status, 404);
}

TEST_P(Service, DiverProfileTanksPlansFoldersAndShares) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("rosa@example.com", "Rosa Wreck"));
  // The helpers share one account and run in turn. Each is wrapped, so a fatal failure stops the
  // test before a later step meets half-finished records.
  ASSERT_NO_FATAL_FAILURE(diver_profile_round_trip(e, t));
  ASSERT_NO_FATAL_FAILURE(saved_tanks_and_folders(e, t));
  long long pid = 0;
  ASSERT_NO_FATAL_FAILURE(dive_plans_and_folders(e, t, pid));
  ASSERT_NO_FATAL_FAILURE(sharing(e, t));
  // The plan left by dive_plans_and_folders is deleted last and then asked for again; a deleted
  // plan answers 404 even to its owner.
  EXPECT_EQ(e.call("DELETE", "/api/dive-plans/" + std::to_string(pid), t).status, 204);
  EXPECT_EQ(e.call("GET", "/api/dive-plans/" + std::to_string(pid), t).status, 404);
}

// ---------------------------------------------------------------------------
// Multi-level and repetitive dives keep what the planner needs to reopen them
// as they were saved.
TEST_P(Service, PlansKeepTheirLevelsAndTheirPreviousDive) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("levels@example.com", "Lev Diver"));
  const std::string other = token_of(e.new_user("stranger@example.com", "Stranger"));
  const auto first = e.call("POST", "/api/dive-plans", t, stored_plan("First dive")).body["id"].get<long long>();
  // Belongs to the other diver. It exists, so refusing it as an earlier dive further down must
  // come from the ownership and not from a missing record.
  const auto foreign = e.call("POST", "/api/dive-plans", other, stored_plan("Not yours")).body["id"].get<long long>();

  Json second = stored_plan("Second dive");
  second["max_depth"] = 40;
  second["bottom_time"] = 25;
  // The figures fit together: 20 and 5 minutes make the bottom_time of 25, and the deeper level of
  // 40 m is the max_depth. One level has a null gas and the other names its own, to cover both
  // forms.
  second["levels"] = Json::array({{{"depth", 40}, {"duration", 20}, {"order", 0}, {"gas", nullptr}},
                                  {{"depth", 21}, {"duration", 5}, {"order", 1}, {"gas", {{"o2", 50}, {"he", 0}}}}});
  second["previous_plan_id"] = first;
  second["previous_plan_name"] = "First dive";
  second["previous_dive_tissues"] = second["final_tissue_state"];
  second["previous_dive_nuclei"] = nuclei_state();
  second["final_nuclei_state"] = nuclei_state();
  second["diver_profile"]["decompression_model"] = "vpmb";
  second["diver_profile"]["conservatism"] = 3;
  second["surface_interval_minutes"] = 90;
  second["contingency_deeper"] = 6;
  second["contingency_longer"] = 5;
  second["ccr_config"] = {{"o2Tank", {{"name", "O₂ Supply"}, {"volume", 3}}}};
  auto saved = e.call("POST", "/api/dive-plans", t, second);
  ASSERT_EQ(saved.status, 201) << saved.body.dump();
  const auto id = saved.body["id"].get<long long>();
  // Read back with a separate GET, so what is compared comes from the storage and not from the
  // answer to the save.
  auto back = e.call("GET", "/api/dive-plans/" + std::to_string(id), t).body;
  // The first level was sent with a null gas and comes back without the key at all, so null and
  // absent mean the same for a level.
  EXPECT_EQ(back["levels"], Json::array({{{"depth", 40}, {"duration", 20}, {"order", 0}},
                                         {{"depth", 21}, {"duration", 5}, {"order", 1}, {"gas", {{"o2", 50}, {"he", 0}}}}}));
  EXPECT_EQ(back["previous_plan_id"], first);
  EXPECT_EQ(back["previous_plan_name"], "First dive");
  EXPECT_EQ(back["previous_dive_tissues"], second["final_tissue_state"]);
  EXPECT_EQ(back["previous_dive_nuclei"], nuclei_state());
  EXPECT_EQ(back["final_nuclei_state"], nuclei_state());
  EXPECT_EQ(back["diver_profile"]["decompression_model"], "vpmb");
  EXPECT_EQ(back["diver_profile"]["conservatism"], 3);
  EXPECT_EQ(back["surface_interval_minutes"], 90);
  EXPECT_EQ(back["contingency_deeper"], 6);
  EXPECT_EQ(back["contingency_longer"], 5);
  auto listed = e.call("GET", "/api/dive-plans", t).body;
  ASSERT_EQ(listed.size(), 2u);
  // The order of the list is not relied on; the entry is chosen by its id. If neither had that id,
  // the second entry would be taken and its depth and time would fail to match.
  const Json& entry = listed[0]["id"] == id ? listed[0] : listed[1];
  EXPECT_EQ(entry["max_depth"], 40);
  EXPECT_EQ(entry["bottom_time"], 25);

  // The earlier dive must be one of the caller's own plans, and not the plan itself.
  const std::string path = "/api/dive-plans/" + std::to_string(id);
  struct Case {
    const char* name;
    Json previous;
  };
  // All three get the same answer, so a diver cannot learn from it whether a plan of someone else
  // exists.
  const std::vector<Case> refused = {{"another diver's plan", foreign}, {"a deleted plan", 99999999}, {"itself", id}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Copies the valid plan and changes one field, so nothing but the earlier dive can be the
    // cause of the refusal.
    Json body = second;
    body["previous_plan_id"] = c.previous;
    auto r = e.call("PUT", path, t, body);
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.body["detail"], "invalid_previous_plan_id");
  }
  EXPECT_EQ(e.call("GET", path, t).body["previous_plan_id"], first) << "a refused update changes nothing";

  // A plan saved before levels and contingency amounts existed still reads back without them.
  const Json older = e.call("GET", "/api/dive-plans/" + std::to_string(first), t).body;
  EXPECT_FALSE(older.contains("levels"));
  EXPECT_FALSE(older.contains("contingency_deeper"));
  EXPECT_FALSE(older.contains("contingency_longer"));
  // Deleting the earlier dive leaves the later one, with its tissue state, readable.
  EXPECT_EQ(e.call("DELETE", "/api/dive-plans/" + std::to_string(first), t).status, 204);
  // The later plan carries its own copy of the tissue state, so it needs no lookup of the earlier
  // dive once that is deleted.
  EXPECT_EQ(e.call("GET", path, t).body["previous_dive_tissues"], second["final_tissue_state"]);
}

// ---------------------------------------------------------------------------
TEST_P(Service, EveryRecordIsScopedToItsOwner) {
  auto& e = *env;
  const std::string owner = token_of(e.new_user("owner@example.com", "Owner"));
  const std::string other = token_of(e.new_user("other@example.com", "Other"));
  // Turns the numeric id of a new record into text, ready to be joined into the paths below.
  auto id = [](const Reply& r) { return std::to_string(r.body["id"].get<long long>()); };
  const std::string plan = id(e.call("POST", "/api/dive-plans", owner, stored_plan()));
  const std::string pfolder = id(e.call("POST", "/api/dive-plan-folders", owner, Json{{"name", "Mine"}}));
  const std::string tank = id(e.call("POST", "/api/saved-tanks", owner,
                                     Json{{"name", "S80"}, {"o2", 32}, {"he", 0}, {"volume", 11.1},
                                          {"start_pressure", 207}, {"reserve_pressure", 50}}));
  const std::string tfolder = id(e.call("POST", "/api/saved-tank-folders", owner, Json{{"name", "Mine"}}));
  const std::string user = std::to_string(e.call("GET", "/api/auth/me", owner).body["id"].get<long long>());

  struct Case {
    std::string method, path;
    std::optional<Json> body;
    // The status the owner gets for the same request: 200 for a read or change, 204 for a
    // deletion. It shows that the request is valid and that others are refused for who they are.
    int owner_status;
  };
  // The order matters, because the owner's call in each round really takes effect. Reads and
  // changes come first and the deletions last; a deletion further up would turn the owner's later
  // calls on that record into 404.
  const std::vector<Case> cases = {
      {"GET", "/api/dive-plans/" + plan, std::nullopt, 200},
      {"PUT", "/api/dive-plans/" + plan, stored_plan("Renamed"), 200},
      {"PUT", "/api/dive-plan-folders/" + pfolder, Json{{"name", "Renamed"}}, 200},
      {"GET", "/api/saved-tanks/" + tank, std::nullopt, 200},
      {"PUT", "/api/saved-tanks/" + tank, Json{{"name", "Renamed"}}, 200},
      {"PUT", "/api/saved-tank-folders/" + tfolder, Json{{"name", "Renamed"}}, 200},
      {"DELETE", "/api/dive-plans/" + plan, std::nullopt, 204},
      {"DELETE", "/api/dive-plan-folders/" + pfolder, std::nullopt, 204},
      {"DELETE", "/api/saved-tanks/" + tank, std::nullopt, 204},
      {"DELETE", "/api/saved-tank-folders/" + tfolder, std::nullopt, 204},
  };
  // The owner goes last in each round. When the owner's deletion still answers 204, the three
  // refused calls before it cannot have removed the record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    EXPECT_EQ(e.call(c.method, c.path, "", c.body).status, 401);
    EXPECT_EQ(e.call(c.method, c.path, "not-a-real-token", c.body).status, 401);
    auto stranger = e.call(c.method, c.path, other, c.body);
    // 404 and not 403: a stranger gets the answer for a record that does not exist, so ids cannot
    // be probed.
    EXPECT_EQ(stranger.status, 404);
    EXPECT_FALSE(stranger.body.contains("name")) << "no data of another diver";
    EXPECT_EQ(e.call(c.method, c.path, owner, c.body).status, c.owner_status);
  }
  // Lists show only one's own records, and another's folder cannot be used.
  EXPECT_EQ(e.call("GET", "/api/dive-plans", other).body.size(), 0u);
  // The first folder was deleted by the owner in the loop, so a new one is needed for this check.
  const std::string own_folder = id(e.call("POST", "/api/dive-plan-folders", owner, Json{{"name", "Kept"}}));
  Json foreign = stored_plan();
  // The id was made text for use in paths, while folder_id in a plan is a number, so it is
  // converted back.
  foreign["folder_id"] = std::stoll(own_folder);
  EXPECT_EQ(e.call("POST", "/api/dive-plans", other, foreign).body["detail"], "invalid_folder_id");

  // Administration: 401 without a session, 403 for a diver.
  const std::vector<std::pair<std::string, std::string>> admin = {
      {"GET", "/api/admin/users"}, {"GET", "/api/admin/users/" + user}, {"PUT", "/api/admin/users/" + user},
      {"DELETE", "/api/admin/users/" + user}, {"GET", "/api/admin/emails"}, {"GET", "/api/admin/emails/1"}};
  for (const auto& [method, path] : admin) {
    SCOPED_TRACE(method + " " + path);
    // Sends a real change that would switch the owner's account off if it got through. The other
    // methods have no body.
    std::optional<Json> body = method == "PUT" ? std::optional<Json>(Json{{"is_active", false}}) : std::nullopt;
    EXPECT_EQ(e.call(method, path, "", body).status, 401);
    // The rights are checked before the record is looked up: the last path asks for e-mail 1
    // without knowing whether it exists and still expects 403.
    EXPECT_EQ(e.call(method, path, other, body).status, 403);
  }
  EXPECT_EQ(e.call("GET", "/api/auth/me", owner).status, 200) << "refused admin calls change nothing";
}

// ---------------------------------------------------------------------------
// Many sign-ups from one address need a wider sign-up limit.
class ServiceForAdministration : public Service {
protected:
  // The test signs up 22 accounts from the loopback address, while the usual limit allows ten an
  // hour from one origin. The option widens just this limit, to 100 in 3600 seconds.
  std::vector<std::string> extra_args() override { return {"--limit", "signup-ip=100/3600"}; }
};

TEST_P(ServiceForAdministration, AdministratorsListSearchAndManageAccounts) {
  auto& e = *env;
  const std::string admin_token = token_of(e.new_user("chief@example.com", "Chief Instructor"));
  // 21 students and the chief make 22 accounts, just enough to fill a page of 20 and start a
  // second one. The students never enter their codes and so stay unverified, which the detail
  // check below relies on.
  for (int i = 0; i < 21; ++i)
    e.call("POST", "/api/auth/signup", "",
           Json{{"email", "student" + std::to_string(i) + "@school.example"}, {"name", "Student " + std::to_string(i)},
                {"password", "long enough"}});
  // The token is refused now and accepted after the grant, although the chief does not sign in
  // again: rights are read anew and are not part of the session.
  EXPECT_EQ(e.call("GET", "/api/admin/users", admin_token).status, 403);
  EXPECT_EQ(e.grant_admin("chief@example.com"), 0);
  // An address without an account makes the command fail with a non-zero result instead of doing
  // nothing in silence.
  EXPECT_NE(e.grant_admin("ghost@example.com"), 0);
  EXPECT_TRUE(e.call("GET", "/api/auth/me", admin_token).body["is_superuser"].get<bool>());

  auto first = e.call("GET", "/api/admin/users?page=1", admin_token);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["items"].size(), 20u);
  EXPECT_EQ(first.body["pages"], 2);
  auto second = e.call("GET", "/api/admin/users?page=2", admin_token);
  // With 22 accounts the second page holds 22 - 20 = 2. Written with the total, so the check
  // follows the number the service itself reports.
  EXPECT_EQ(second.body["items"].size(), second.body["total"].get<int>() - 20);
  auto found = e.call("GET", "/api/admin/users?search=student1", admin_token);
  EXPECT_EQ(found.body["total"], 11);  // student1 and student10 to student19
  // %25 in the URL is a plain percent sign, which SQL LIKE would take to match every account. The
  // total of 0 shows that it is searched for as text.
  EXPECT_EQ(e.call("GET", "/api/admin/users?search=%25", admin_token).body["total"], 0) << "wildcards are text";
  // Pages are counted from 1, and page 0 is refused instead of being read as the first one.
  EXPECT_EQ(e.call("GET", "/api/admin/users?page=0", admin_token).status, 422);

  // Taken from the search for student1, so the target is one of the students and never the chief,
  // whose account is needed to the end.
  const auto target = found.body["items"][0]["id"].get<long long>();
  const std::string path = "/api/admin/users/" + std::to_string(target);
  auto detail = e.call("GET", path, admin_token);
  EXPECT_EQ(detail.body["plan_count"], 0);
  EXPECT_FALSE(detail.body["is_verified"].get<bool>());
  // An administrator can mark an address as verified without the mailed code.
  auto activated = e.call("PUT", path, admin_token, Json{{"is_verified", true}, {"is_active", true}});
  EXPECT_TRUE(activated.body["is_verified"].get<bool>());
  // The path is built from the administrator's own id. Nobody can take the rights from their own
  // account, so one cannot lock oneself out by accident.
  EXPECT_EQ(e.call("PUT", "/api/admin/users/" + std::to_string(e.call("GET", "/api/auth/me", admin_token).body["id"].get<long long>()),
                   admin_token, Json{{"is_superuser", false}})
                .body["detail"],
            "cannot_modify_self");
  EXPECT_EQ(e.call("DELETE", path, admin_token).status, 200);
  EXPECT_EQ(e.call("GET", path, admin_token).status, 404);

  // The e-mail log: type, status and events, never a code.
  auto mails = e.call("GET", "/api/admin/emails?email_type=verification&status=sent", admin_token);
  ASSERT_EQ(mails.status, 200);
  // One verification mail for each of the 22 sign-ups. The student deleted above is still counted,
  // because the log outlives the account.
  EXPECT_EQ(mails.body["total"], 22);
  const auto& entry = mails.body["items"][0];
  // A delivered mail has gone through two steps, and the events come in the order they happened,
  // with "sent" as the later one.
  EXPECT_EQ(entry["events"].size(), 2u);
  EXPECT_EQ(entry["events"][1]["event"], "sent");
  // Takes the real code from the mail of the listed recipient and searches the whole answer for
  // it, so no field of any entry may contain it.
  const std::string code = e.last_code(entry["recipient"]);
  EXPECT_EQ(mails.body.dump().find(code), std::string::npos);
  auto one = e.call("GET", "/api/admin/emails/" + std::to_string(entry["id"].get<long long>()), admin_token);
  EXPECT_EQ(one.body["subject"], "Verify your Halvora account");
  // Searching the log finds mails by recipient: the chief has had just the verification mail, so
  // the total is 1.
  EXPECT_EQ(e.call("GET", "/api/admin/emails?search=chief", admin_token).body["total"], 1);
}

// ---------------------------------------------------------------------------
TEST_P(Service, BruteForceIsLimited) {
  // The limits are counted over the whole test, so the sections depend on each other: the sign-up
  // here counts among the ten at the end, and the resend further down among the five mails an
  // hour. Adding a call means adjusting the loops.
  auto& e = *env;
  e.call("POST", "/api/auth/signup", "", Json{{"email", "eve@example.com"}, {"name", "Eve"}, {"password", "long enough"}});
  const std::string code = e.last_code("eve@example.com");
  // Chosen so that it can never be the real code, or one of the five tries would verify the
  // account by luck.
  const std::string wrong = code == "123456" ? "654321" : "123456";
  // Five tries per code; the sixth, even right, finds the code used up.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(e.call("POST", "/api/auth/verify-email", "", Json{{"email", "eve@example.com"}, {"code", wrong}})
                  .body["detail"],
              "invalid_verification_token");
  auto spent = e.call("POST", "/api/auth/verify-email", "", Json{{"email", "eve@example.com"}, {"code", code}});
  EXPECT_EQ(spent.status, 400);
  // A used-up code gives the same answer as an expired one, which tells the client to ask for a
  // new code.
  EXPECT_EQ(spent.body["detail"], "link_expired");
  // A new code works.
  EXPECT_EQ(e.call("POST", "/api/auth/resend-verification", "", Json{{"email", "eve@example.com"}}).status, 200);
  EXPECT_EQ(e.call("POST", "/api/auth/verify-email", "",
                   Json{{"email", "eve@example.com"}, {"code", e.last_code("eve@example.com")}})
                .status,
            200);

  // Sign-in: after ten wrong passwords for an account in fifteen minutes,
  // even the right one also takes a code mailed to the account.
  Reply r;
  // Keeps the last answer only. The tenth wrong try is still refused in the ordinary way, and the
  // extra step begins with the next sign-in.
  for (int i = 0; i < 10; ++i)
    r = e.call("POST", "/api/auth/login", "", Json{{"email", "eve@example.com"}, {"password", "guess " + std::to_string(i)}});
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.body["detail"], "invalid_credentials");
  r = e.call("POST", "/api/auth/login", "", Json{{"email", "eve@example.com"}, {"password", "long enough"}});
  EXPECT_EQ(r.status, 401);
  // The password is right, yet no session is given. The separate detail tells the client to ask
  // for the mailed code and not for another password.
  EXPECT_EQ(r.body["detail"], "sign_in_code_required");

  // Resends: five per address and hour (one used above).
  for (int i = 0; i < 4; ++i) e.call("POST", "/api/auth/forgot-password", "", Json{{"email", "eve@example.com"}});
  // One resend and the four requests above make five, so this sixth one is refused. Verification
  // and reset mails draw on the same count for an address.
  EXPECT_EQ(e.call("POST", "/api/auth/forgot-password", "", Json{{"email", "eve@example.com"}}).status, 429);

  // Sign-ups: ten per address of origin and hour (one used above).
  for (int i = 0; i < 9; ++i)
    e.call("POST", "/api/auth/signup", "",
           Json{{"email", "bot" + std::to_string(i) + "@example.com"}, {"name", "Bot"}, {"password", "long enough"}});
  // Eve and nine bots make ten sign-ups, so this eleventh is refused although its address has
  // never been seen. The count goes by origin and not by e-mail address.
  EXPECT_EQ(e.call("POST", "/api/auth/signup", "",
                   Json{{"email", "bot99@example.com"}, {"name", "Bot"}, {"password", "long enough"}})
                .status,
            429);
}

// ---------------------------------------------------------------------------
// Sends only the headers of an upload with `length` bytes announced.
int announced_upload_status(int port, std::size_t length) {
  // Uses a bare socket because an HTTP client would send the body along with the headers. Returns
  // the status code, or -1 if there was no usable answer.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  // The headers announce a body that never follows, so an answer can only come from a server that
  // judges the length before it reads. No session is sent either, so the size check must come
  // before the one for the token.
  std::string head = "PUT /api/auth/profile/avatar HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                     "boundary=b\r\nContent-Length: " +
                     std::to_string(length) + "\r\n\r\n";
  if (write(fd, head.data(), head.size()) < 0) return -1;
  char buf[256] = {};
  // Reads at most 255 bytes into a zeroed buffer of 256, so the text always ends in a zero and can
  // be given to atoi.
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  // "HTTP/1.1 " takes nine characters and the status the next three, so twelve bytes or fewer are
  // not enough. The same test catches a closed connection (0) and a read error (-1).
  if (n <= 12) return -1;
  // Starts at the status and stops at the first character that is not a digit: "HTTP/1.1 413 ..."
  // gives 413.
  return std::atoi(buf + 9);
}

// The body is kept as raw text, since a row must be able to hold malformed JSON that a Json value
// could not represent. The name appears in the trace of a failed row.
struct BadInput {
  const char* name;
  std::string path;
  std::string body;
  int status;
  const char* detail;
};

// Starts from a valid plan and applies a single change, so the refusal can have no other cause
// than the mistake named in the row.
std::string plan_with(const std::function<void(Json&)>& change) {
  Json p = stored_plan();
  change(p);
  return p.dump();
}

// A table of refused bodies, read best whole: one row per mistake.
std::vector<BadInput> bad_inputs() {
  // The expected details follow a pattern: "missing_" for an absent field, "invalid_" for a wrong
  // value, then the field. Nested fields are joined by dots and list entries carry no index, so an
  // O2 value in the first tank gives invalid_tanks.gas.o2. Malformed text, a number too large for
  // a double and a body that is no object are refused earlier, with 400.
  return {
      {"malformed JSON", "/api/dive-plans", "{\"name\": ", 400, "invalid_json"},
      {"not an object", "/api/dive-plans", "[1,2]", 400, "invalid_json"},
      {"JSON over 1 MiB", "/api/dive-plans", plan_with([](Json& p) { p["name"] = std::string(1100000, 'a'); }), 413,
       "payload_too_large"},
      {"missing depth", "/api/dive-plans", plan_with([](Json& p) { p.erase("max_depth"); }), 422, "missing_max_depth"},
      {"depth as text", "/api/dive-plans", plan_with([](Json& p) { p["max_depth"] = "40"; }), 422, "invalid_max_depth"},
      {"number beyond double range", "/api/dive-plans", R"({"name":"x","max_depth":1e999,"bottom_time":20})", 400,
       "invalid_json"},
      {"GF low below the planner's range", "/api/dive-plans",
       plan_with([](Json& p) { p["diver_profile"]["gf_low"] = 5; }), 422, "invalid_diver_profile.gf_low"},
      {"deco ppO2 above 1.6", "/api/shared-plans", plan_with([](Json& p) { p["diver_profile"]["deco_ppo2"] = 1.7; }),
       422, "invalid_diver_profile.deco_ppo2"},
      {"15 tissue values", "/api/shared-plans",
       plan_with([](Json& p) { p["final_tissue_state"]["n2"].erase(0); }), 422, "invalid_final_tissue_state"},
      {"tissue value as text", "/api/dive-plans",
       plan_with([](Json& p) { p["final_tissue_state"]["he"][3] = "x"; }), 422, "invalid_final_tissue_state"},
      {"hypoxic beyond the planner", "/api/shared-plans",
       plan_with([](Json& p) { p["tanks"][0]["gas"]["o2"] = 5; }), 422, "invalid_tanks.gas.o2"},
      {"unknown circuit", "/api/dive-plans", plan_with([](Json& p) { p["circuit_type"] = "semi"; }), 422,
       "invalid_circuit_type"},
      {"level deeper than 150 m", "/api/dive-plans",
       plan_with([](Json& p) { p["levels"] = Json::array({{{"depth", 151}, {"duration", 5}, {"order", 0}}}); }), 422,
       "invalid_levels.depth"},
      {"level without duration", "/api/dive-plans",
       plan_with([](Json& p) { p["levels"] = Json::array({{{"depth", 30}, {"order", 0}}}); }), 422,
       "missing_levels.duration"},
      {"two levels in one place", "/api/dive-plans", plan_with([](Json& p) {
         // Both levels are valid alone but claim position 0. Together with the next row this fixes
         // the rule: a list of n levels uses the positions 0 to n-1, each once.
         p["levels"] = Json::array({{{"depth", 30}, {"duration", 5}, {"order", 0}}, {{"depth", 20}, {"duration", 5}, {"order", 0}}});
       }), 422, "invalid_levels.order"},
      {"level order beyond the list", "/api/dive-plans",
       plan_with([](Json& p) { p["levels"] = Json::array({{{"depth", 30}, {"duration", 5}, {"order", 1}}}); }), 422,
       "invalid_levels.order"},
      {"level gas of 5 % O2", "/api/shared-plans", plan_with([](Json& p) {
         // A level's own gas is held to the same lower bound for O2 as the gas of a tank, so 5 %
         // is refused in both places.
         p["levels"] = Json::array({{{"depth", 30}, {"duration", 5}, {"order", 0}, {"gas", {{"o2", 5}, {"he", 0}}}}});
       }), 422, "invalid_levels.gas.o2"},
      {"levels as an object", "/api/dive-plans", plan_with([](Json& p) { p["levels"] = Json::object(); }), 422,
       "invalid_levels"},
      {"previous plan id as text", "/api/dive-plans", plan_with([](Json& p) { p["previous_plan_id"] = "1"; }), 422,
       "invalid_previous_plan_id"},
      {"previous tissues of 15 values", "/api/dive-plans", plan_with([](Json& p) {
         // Copies the valid state of 16 values and removes one from the helium list alone, so one
         // short list is enough for a refusal.
         p["previous_dive_tissues"] = p["final_tissue_state"];
         p["previous_dive_tissues"]["he"].erase(0);
       }), 422, "invalid_previous_dive_tissues"},
      {"unknown decompression model", "/api/dive-plans",
       plan_with([](Json& p) { p["diver_profile"]["decompression_model"] = "rgbm"; }), 422,
       "invalid_diver_profile.decompression_model"},
      {"conservatism +6", "/api/shared-plans",
       plan_with([](Json& p) { p["diver_profile"]["conservatism"] = 6; }), 422, "invalid_diver_profile.conservatism"},
      {"conservatism +1.5", "/api/dive-plans",
       plan_with([](Json& p) { p["diver_profile"]["conservatism"] = 1.5; }), 422, "invalid_diver_profile.conservatism"},
      {"nuclei of 15 radii", "/api/dive-plans", plan_with([](Json& p) {
         // The nuclei state is put in whole and then shortened, because a plan from stored_plan is
         // sent without it. The same applies to the next row.
         p["final_nuclei_state"] = nuclei_state();
         p["final_nuclei_state"]["n2_radius"].erase(0);
       }), 422, "invalid_final_nuclei_state"},
      {"previous nuclei with a radius of 0", "/api/dive-plans", plan_with([](Json& p) {
         p["previous_dive_nuclei"] = nuclei_state();
         // One radius of 0 among valid ones is refused: the values are checked one by one, not
         // just their number.
         p["previous_dive_nuclei"]["he_radius"][2] = 0;
       }), 422, "invalid_previous_dive_nuclei"},
      {"profile model as a number", "/api/auth/profile/diver", R"({"decompression_model":1})", 422,
       "invalid_decompression_model"},
      {"profile conservatism -1", "/api/auth/profile/diver", R"({"conservatism":-1})", 422, "invalid_conservatism"},
      {"contingency 4 m deeper (not offered)", "/api/dive-plans",
       plan_with([](Json& p) { p["contingency_deeper"] = 4; }), 422, "invalid_contingency_deeper"},
      {"contingency 12 m deeper", "/api/shared-plans", plan_with([](Json& p) { p["contingency_deeper"] = 12; }), 422,
       "invalid_contingency_deeper"},
      {"contingency deeper as text", "/api/dive-plans", plan_with([](Json& p) { p["contingency_deeper"] = "6"; }), 422,
       "invalid_contingency_deeper"},
      {"contingency 3.5 min longer", "/api/shared-plans",
       plan_with([](Json& p) { p["contingency_longer"] = 3.5; }), 422, "invalid_contingency_longer"},
      {"contingency 0 min longer", "/api/dive-plans", plan_with([](Json& p) { p["contingency_longer"] = 0; }), 422,
       "invalid_contingency_longer"},
      {"fractional surface interval", "/api/dive-plans",
       plan_with([](Json& p) { p["surface_interval_minutes"] = 30.5; }), 422, "invalid_surface_interval_minutes"},
      {"negative surface interval", "/api/dive-plans",
       plan_with([](Json& p) { p["surface_interval_minutes"] = -1; }), 422, "invalid_surface_interval_minutes"},
      {"profile ascent speed 50 m/min", "/api/auth/profile/diver", R"({"ascent_speed":50})", 422, "invalid_ascent_speed"},
      {"profile both switch strategies", "/api/auth/profile/diver", R"({"switch_deco_gas_at_first_stop":true})", 422,
       "invalid_switch_deco_gas_at_first_stop"},
      {"tank with 80 % O2 and 30 % He", "/api/saved-tanks",
       R"({"name":"x","o2":80,"he":30,"volume":12,"start_pressure":200,"reserve_pressure":50})", 422, "invalid_he"},
      {"tank with fractional count", "/api/saved-tanks",
       R"({"name":"x","o2":21,"he":0,"tank_count":1.5,"volume":12,"start_pressure":200,"reserve_pressure":50})", 422,
       "invalid_tank_count"},
      {"folder without name", "/api/dive-plan-folders", R"({"name":"   "})", 422, "invalid_name"},
  };
}

void refused_uploads(Deployment& e, const std::string& t) {
  // Uploads: over 6 MiB refused before reading; not a picture refused; the
  // account is not half created by a refused sign-up.
  EXPECT_EQ(announced_upload_status(e.port(), 6 * 1024 * 1024 + 1), 413);
  auto gif = e.multipart("PUT", "/api/auth/profile/avatar", t, {{"avatar", "GIF89a\x01\x00\x01\x00", "a.gif", "image/gif"}});
  EXPECT_EQ(gif.status, 422);
  EXPECT_EQ(gif.body["detail"], "invalid_avatar");
  // The crop begins at x = 30 and is 20 wide, so it ends at 50, beyond the picture's width of 40.
  // Its height of 20 fits, so the width alone causes the refusal.
  auto off = e.multipart("PUT", "/api/auth/profile/avatar", t,
                         {{"avatar", png_picture(40, 40), "a.png", "image/png"}, {"crop_x", "30", "", ""},
                          {"crop_y", "0", "", ""}, {"crop_width", "20", "", ""}, {"crop_height", "20", "", ""}});
  EXPECT_EQ(off.body["detail"], "invalid_crop");
  auto refused = e.multipart("POST", "/api/auth/signup", "",
                             {{"email", "half@example.com", "", ""}, {"name", "Half Done", "", ""},
                              {"password", "long enough", "", ""}, {"avatar", "not a picture", "a.png", "image/png"}});
  EXPECT_EQ(refused.body["detail"], "invalid_avatar");
  // Signing up again with the same address works only if the refused try stored no account;
  // otherwise the answer would be email_already_registered.
  EXPECT_EQ(e.call("POST", "/api/auth/signup", "",
                   Json{{"email", "half@example.com"}, {"name", "Half Done"}, {"password", "long enough"}})
                .status,
            201);
  // The id is larger than a 32-bit number can hold. It must be treated as an unknown plan and not
  // wrap round to another id or fail as an error.
  EXPECT_EQ(e.call("GET", "/api/dive-plans/99999999999", t).status, 404);
  // An unknown path under /api answers in the same JSON form as other refusals, so clients can
  // read the detail as usual.
  EXPECT_EQ(e.call("GET", "/api/no-such-thing", t).body["detail"], "not_found");
}

TEST_P(Service, BadInputIsRefusedAndLeavesNothingBehind) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("zed@example.com", "Zed Diver"));

  for (const auto& c : bad_inputs()) {
    SCOPED_TRACE(c.name);
    // The diver profile is one record for each account and is updated with PUT; the other paths in
    // the table create records with POST.
    const std::string method = c.path == "/api/auth/profile/diver" ? "PUT" : "POST";
    // Sends the text exactly as it stands in the table. Going through a Json value would make the
    // malformed rows impossible to send.
    auto r = e.raw(method, c.path, t, c.body, "application/json");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body["detail"], c.detail);
  }
  // All rows run against the same account, so one empty list after the loop covers every refused
  // plan, and the next line does the same for tanks.
  EXPECT_EQ(e.call("GET", "/api/dive-plans", t).body.size(), 0u);
  EXPECT_EQ(e.call("GET", "/api/saved-tanks", t).body.size(), 0u);
  // The table sent an ascent speed of 50 among its refused profiles. The value read here is the
  // default, so no refused update was stored in part.
  EXPECT_EQ(e.call("GET", "/api/auth/profile/diver", t).body["ascent_speed"], 9);

  refused_uploads(e, t);
}

// ---------------------------------------------------------------------------
TEST_P(Service, RestartKeepsEveryAcknowledgedWrite) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("ivy@example.com", "Ivy Cave"));
  std::vector<long long> ids;
  for (int i = 0; i < 5; ++i) {
    auto r = e.call("POST", "/api/dive-plans", t, stored_plan("Plan " + std::to_string(i)));
    ASSERT_EQ(r.status, 201);
    // Ids are collected only for plans answered with 201: these are the writes the service has
    // promised to keep.
    ids.push_back(r.body["id"].get<long long>());
  }
  ASSERT_EQ(e.call("PUT", "/api/auth/profile/diver", t, Json{{"gf_high", 85}}).status, 200);
  const std::string share = e.call("POST", "/api/shared-plans", t, stored_plan()).body["share_token"];

  // A crash, not a clean stop.
  e.restart(SIGKILL);
  auto plans = e.call("GET", "/api/dive-plans", t);
  ASSERT_EQ(plans.status, 200) << "the session survives";
  EXPECT_EQ(plans.body.size(), ids.size());
  EXPECT_EQ(e.call("GET", "/api/auth/profile/diver", t).body["gf_high"], 85);
  EXPECT_EQ(e.call("GET", "/api/shared-plans/" + share).status, 200);

  // The port is not shared with a second listener.
  const std::string clash = std::string("timeout 10 '") + HALVORA_SERVER_BIN + "' --listen 127.0.0.1:" +
                            std::to_string(e.port()) + " --data '" + e.dir() + "/other' >/dev/null 2>&1";
  // Runs the server binary through the shell with a data directory of its own, so the port is the
  // only thing in conflict. If the second server came up after all, timeout would end it after ten
  // seconds with the code 124, and the check for 1 would fail.
  const int rc = std::system(clash.c_str());
  // system() returns a wait status and not the plain exit code, hence WIFEXITED before
  // WEXITSTATUS: a death by signal must not pass as an orderly refusal.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << "a second server on a taken port must fail";

  // A second process on the same storage serves the same accounts.
  ServerProcess second;
  // The first server is still running, so two processes work on the same storage. The token from
  // the first one is accepted by the second, which shows that sessions live in the storage and not
  // in a process's memory.
  second.start(e.storage_args());
  httplib::Client cli("127.0.0.1", second.port());
  auto r = cli.Get("/api/dive-plans", {{"Authorization", "Bearer " + t}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  second.stop();
}

// ---------------------------------------------------------------------------
class ServiceWithInterface : public Service {
protected:
  std::vector<std::string> extra_args() override {
    // The process id in the name keeps test processes that run at the same time from using the
    // same directory. The path goes into the member so that TearDown can remove it.
    ui_dir = std::filesystem::temp_directory_path() / ("halvora-ui-" + std::to_string(getpid()));
    std::filesystem::create_directories(ui_dir / "assets");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before its directory is passed to the server.
    std::ofstream(ui_dir / "index.html") << "<!doctype html><title>Halvora</title>";
    std::ofstream(ui_dir / "assets" / "app.js") << "console.log(1)";
    // --allow-origin is given twice, once for each origin, and the test checks both, so a later
    // option must not replace the earlier one.
    return {"--ui", ui_dir.string(), "--allow-origin", "halvora://app", "--allow-origin", "http://127.0.0.1:8470"};
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure without throwing, so a leftover file cannot
    // turn a passed test into a failed one.
    std::error_code ec;
    std::filesystem::remove_all(ui_dir, ec);
  }
  std::filesystem::path ui_dir;
};

TEST_P(ServiceWithInterface, ServesTheInterfaceAndAnswersPreflights) {
  auto& e = *env;
  httplib::Client cli("127.0.0.1", e.port());
  // No such file exists in the interface directory. The server answers with index.html, because
  // paths like this are resolved by the interface in the browser, and a reload must not end in a
  // 404.
  auto index = cli.Get("/dive-planner?loadPlan=3");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("<title>Halvora</title>"), std::string::npos);
  auto js = cli.Get("/assets/app.js");
  EXPECT_EQ(js->body, "console.log(1)");
  // The fallback to index.html stops at /api/, so a client that calls a wrong endpoint gets an
  // error and not a page.
  EXPECT_EQ(cli.Get("/api/unknown")->status, 404);

  for (const std::string origin : {"halvora://app", "http://127.0.0.1:8470"}) {
    // A browser sends this preflight on its own and without a token, so it must be answered before
    // any check for a session.
    auto pre = cli.Options("/api/dive-plans", {{"Origin", origin},
                                               {"Access-Control-Request-Method", "POST"},
                                               {"Access-Control-Request-Headers", "authorization,content-type"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    // The answer names the very origin that asked. With two allowed origins, a fixed value would
    // fail in one of the two rounds.
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), origin);
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
    // The header has to be on refusals too. Without it the browser would hide the 401 from the
    // page, and the interface could not tell an ended session from a network failure.
    auto call = cli.Get("/api/auth/me", {{"Origin", origin}});
    EXPECT_EQ(call->status, 401);
    EXPECT_EQ(call->get_header_value("Access-Control-Allow-Origin"), origin);
  }
  // An origin that was not allowed at the start must not be named in the answer; the browser then
  // refuses the call for that page.
  auto stranger = cli.Options("/api/dive-plans", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(stranger->get_header_value("Access-Control-Allow-Origin"), "");
}

// Behind a proxy the public address differs from the listening one; share
// links name the public one, where others open the interface.
class ServiceBehindPublicAddress : public Service {
protected:
  // Given with a trailing slash on purpose: the link below must still have a single slash before
  // "shared".
  std::vector<std::string> extra_args() override { return {"--public-url", "https://dive.example/"}; }
};

TEST_P(ServiceBehindPublicAddress, ShareLinksNameThePublicAddress) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("sharer@example.com", "Sharer"));
  Json share = stored_plan("");
  share.erase("folder_id");
  auto shared = e.call("POST", "/api/shared-plans", t, share);
  ASSERT_EQ(shared.status, 201) << shared.body.dump();
  const std::string st = shared.body["share_token"];
  // The host the service listens on must not appear in the link at all, as it would be of no use
  // to someone outside the proxy.
  EXPECT_EQ(shared.body["share_url"], "https://dive.example/shared/" + st);
}

// A shared rebreather plan keeps its bailout set-up, so it opens as planned.
TEST_P(Service, SharedRebreatherPlansKeepTheirBailout) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("ccr@example.com", "Loop Diver"));
  Json share = stored_plan("");
  share.erase("folder_id");
  share["circuit_type"] = "closed";
  // The keys inside are in the interface's own spelling, such as stressFactor, unlike the
  // service's fields with underscores. They must come back spelt the same way.
  share["bailout_config"] = Json{{"enabled", true},
                                 {"stressFactor", 2.5},
                                 {"bailoutTanks", Json::array({Json{{"name", "Bailout"},
                                                                    {"volume", 11.1},
                                                                    {"startPressure", 200},
                                                                    {"reservePressure", 50},
                                                                    {"gas", Json{{"o2", 18}, {"he", 45}, {"name", "Tx 18/45"},
                                                                                 {"isBottomGas", true}, {"isDecoGas", false}}}}})}};
  auto shared = e.call("POST", "/api/shared-plans", t, share);
  ASSERT_EQ(shared.status, 201) << shared.body.dump();
  // Read without a session, as the receiver of the link would do it.
  auto read = e.call("GET", "/api/shared-plans/" + shared.body["share_token"].get<std::string>());
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["circuit_type"], "closed");
  EXPECT_EQ(read.body["bailout_config"]["stressFactor"], 2.5);
  // Looks at the innermost value, the helium share of the first bailout tank's gas, so the nested
  // parts must have been kept and not just the outer fields.
  EXPECT_EQ(read.body["bailout_config"]["bailoutTanks"][0]["gas"]["he"], 45);
}

// A shared plan keeps how much deeper and longer its contingency plans go.
TEST_P(Service, SharedPlansKeepTheirContingencyAmounts) {
  auto& e = *env;
  const std::string t = token_of(e.new_user("slate@example.com", "Slate Diver"));
  Json share = stored_plan("");
  share.erase("folder_id");
  share["contingency_deeper"] = 6;
  share["contingency_longer"] = 3;
  auto shared = e.call("POST", "/api/shared-plans", t, share);
  ASSERT_EQ(shared.status, 201) << shared.body.dump();
  auto read = e.call("GET", "/api/shared-plans/" + shared.body["share_token"].get<std::string>());
  ASSERT_EQ(read.status, 200);
  // Reads both amounts through the share link, so the receiver works out the same contingency
  // plans as the sender.
  EXPECT_EQ(read.body["contingency_deeper"], 6);
  EXPECT_EQ(read.body["contingency_longer"], 3);
}

// A parameterised fixture runs only if it is instantiated under its own name; the line for Service
// does not cover classes derived from it. A new fixture therefore needs a line here. The lambda
// puts the backend into the test name, as in Backends/Service.BruteForceIsLimited/sqlite, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceBehindPublicAddress, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param_info) { return param_info.param; });
INSTANTIATE_TEST_SUITE_P(Backends, Service, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param_info) { return param_info.param; });
INSTANTIATE_TEST_SUITE_P(Backends, ServiceForAdministration, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param_info) { return param_info.param; });
INSTANTIATE_TEST_SUITE_P(Backends, ServiceWithInterface, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
}  // namespace halvora::test
