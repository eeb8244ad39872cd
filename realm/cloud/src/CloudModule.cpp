/*
 * Builds the cloud side of the realm: it creates the tables, constructs the services around one
 * shared CloudState and hooks their handlers into the realm's router. Services keep references to
 * that state, and their routes keep plain pointers to the services, so Impl holds everything at a
 * fixed address. The constructor's order matters: folder and tables come first, then the seeded
 * values that need a table, then the routes, and push delivery last.
 */
#include "realm/cloud/CloudModule.h"

#include "Accounts.h"
#include "Admin.h"
#include "Analytics.h"
#include "CloudService.h"
#include "Codes.h"
#include "CrashReports.h"
#include "FileStore.h"
#include "Outbox.h"
#include "Push.h"
#include "RemoteValues.h"
#include "realm/cloud/PushDelivery.h"
#include "realm/server/Database.h"

namespace realm::cloud {

namespace {

// The uid columns of crash_reports and push_registrations do not reference accounts, since both
// services store an empty uid when the client sends none. An account's email may be NULL, and
// UNIQUE still lets several rows be NULL.
const std::vector<std::string> kSchema = {
    R"(CREATE TABLE accounts(
         uid TEXT PRIMARY KEY,
         email {CASE_BLIND_TEXT} UNIQUE,
         password_hash TEXT,
         provider TEXT NOT NULL,
         provider_subject TEXT NOT NULL,
         display_name TEXT NOT NULL,
         email_verified INTEGER NOT NULL DEFAULT 0,
         created_at INTEGER NOT NULL,
         UNIQUE(provider, provider_subject));
       CREATE TABLE refresh_tokens(
         token_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL REFERENCES accounts(uid),
         created_at INTEGER NOT NULL);
       CREATE TABLE email_codes(
         code_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL REFERENCES accounts(uid),
         kind TEXT NOT NULL,
         expires_at INTEGER NOT NULL);
       CREATE TABLE outbox(
         id {AUTO_ID},
         recipient TEXT NOT NULL,
         kind TEXT NOT NULL,
         subject TEXT NOT NULL,
         body TEXT NOT NULL,
         created_at INTEGER NOT NULL);
       CREATE TABLE remote_config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE crash_reports(
         id {AUTO_ID},
         received_at INTEGER NOT NULL,
         uid TEXT NOT NULL,
         report TEXT NOT NULL);
       CREATE TABLE analytics_events(
         id {AUTO_ID},
         received_at INTEGER NOT NULL,
         name TEXT NOT NULL,
         event TEXT NOT NULL);
       CREATE TABLE push_registrations(
         token_hash TEXT PRIMARY KEY,
         uid TEXT NOT NULL,
         registered_at INTEGER NOT NULL);)",
};

}  // namespace

// The services, one file pair each; every one registers its own routes.
struct CloudModule::Impl {
  Impl(RealmContext& context, CloudOptions options)
      : state{context, std::move(options), {}},
        codes(state),
        outbox(state),
        accounts(state, codes, outbox),
        remoteValues(state),
        fileStore(state),
        crashReports(state),
        analytics(state),
        push(state),
        admin(state) {}

  // Declared first because members are built in declaration order and destroyed in reverse: the
  // services bind to state, and accounts also takes codes and outbox.
  CloudState state;
  Codes codes;
  Outbox outbox;
  Accounts accounts;
  RemoteValues remoteValues;
  FileStore fileStore;
  CrashReports crashReports;
  Analytics analytics;
  Push push;
  Admin admin;
  std::unique_ptr<PushDelivery> delivery;
};

CloudModule::CloudModule(RealmContext& context, CloudOptions options)
    : impl_(std::make_unique<Impl>(context, std::move(options))) {
  Impl& s = *impl_;
  // Set after the services exist, which works because they read it through state_ at each call.
  s.state.storageDir =
      s.state.options.storageDir.empty() ? context.dataDir / "storage" : s.state.options.storageDir;
  fs::create_directories(s.state.storageDir);
  Migrate(context.db, "cloud", kSchema);
  s.remoteValues.SeedRemoteConfig();
  for (CloudService* service : std::initializer_list<CloudService*>{
           &s.codes, &s.outbox, &s.accounts, &s.remoteValues, &s.fileStore, &s.crashReports,
           &s.analytics, &s.push, &s.admin})
    service->Register();
  s.delivery = std::make_unique<PushDelivery>(context);
}

// Defaulted here because destroying impl_ needs Impl as a complete type.
CloudModule::~CloudModule() = default;

const fs::path& CloudModule::storageDir() const {
  return impl_->state.storageDir;
}

}  // namespace realm::cloud
