/*
 * Holds the SQL that builds the game's tables, as seven ordered steps. The first step creates
 * game_heroes, and its unique account_id is the column that nearly all the per-account tables, in
 * this step and later ones, refer to, so it has to come first. Game_sessions and
 * game_used_payloads hold an account_id without that reference, so their rows do not depend on a
 * hero row. The steps are only text here: the caller has to run them in order and replace the
 * {AUTO_ID} marker, which is not SQL, before the database sees them.
 */
#include "realm/game/Schema.h"

namespace realm::game {

// A step may hold several statements separated by semicolons, so it must be run as a script, not
// as one statement. Keys carry rules that other code leans on: account_id is the primary key of
// game_sessions, which lets Sessions::Issue overwrite an account's row through ON CONFLICT, and
// game_skills keeps one row per account and skill. In game_player_events the period is part of the
// unique key, so the same event in a new period gets a new row. Defaults matter too: skills_branch
// 0 means no branch chosen, which ChooseBranch treats as a free first choice.
const std::vector<std::string>& SchemaSteps() {
  // Shipped steps are never edited; append new ones.
  static const std::vector<std::string> steps = {
      R"(CREATE TABLE game_heroes (
           id {AUTO_ID},
           account_id TEXT NOT NULL UNIQUE,
           name TEXT,
           avatar_id INTEGER NOT NULL,
           lvl INTEGER NOT NULL,
           exp INTEGER NOT NULL,
           points INTEGER NOT NULL,
           hp INTEGER NOT NULL,
           mp INTEGER NOT NULL,
           strength INTEGER NOT NULL,
           agility INTEGER NOT NULL,
           intuition INTEGER NOT NULL,
           wisdom INTEGER NOT NULL,
           vitality INTEGER NOT NULL,
           intelligence INTEGER NOT NULL,
           gold INTEGER NOT NULL,
           crystals INTEGER NOT NULL,
           inventory_size INTEGER NOT NULL,
           arena_rating INTEGER NOT NULL DEFAULT 0,
           skills_branch INTEGER NOT NULL DEFAULT 0,
           no_ads INTEGER NOT NULL DEFAULT 0,
           chat_ban INTEGER NOT NULL DEFAULT 0,
           language TEXT NOT NULL DEFAULT '',
           created_at INTEGER NOT NULL);
         CREATE TABLE game_items (
           id {AUTO_ID},
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           template_id INTEGER NOT NULL,
           cell INTEGER NOT NULL,
           equipped INTEGER NOT NULL,
           count INTEGER NOT NULL);
         CREATE INDEX game_items_by_account ON game_items(account_id);
         CREATE TABLE game_consumables (
           id {AUTO_ID},
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           consumable_id INTEGER NOT NULL,
           count INTEGER NOT NULL,
           UNIQUE(account_id, consumable_id));
         CREATE TABLE game_explored (
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           seq INTEGER NOT NULL,
           x INTEGER NOT NULL,
           y INTEGER NOT NULL,
           PRIMARY KEY(account_id, x, y));
         CREATE TABLE game_mail (
           id {AUTO_ID},
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           title TEXT NOT NULL,
           message TEXT NOT NULL,
           is_read INTEGER NOT NULL DEFAULT 0,
           created_at INTEGER NOT NULL);
         CREATE INDEX game_mail_by_account ON game_mail(account_id);
         CREATE TABLE game_mail_rewards (
           id {AUTO_ID},
           mail_id INTEGER NOT NULL REFERENCES game_mail(id),
           type INTEGER NOT NULL,
           item_template_id INTEGER NOT NULL DEFAULT 0,
           consumable_id INTEGER NOT NULL DEFAULT 0,
           count INTEGER NOT NULL);
         CREATE TABLE game_sessions (
           account_id TEXT PRIMARY KEY,
           token_hash TEXT NOT NULL UNIQUE,
           created_at INTEGER NOT NULL);
         CREATE TABLE game_location_wins (
           tile_id INTEGER PRIMARY KEY,
           wins INTEGER NOT NULL);)",
      R"(CREATE TABLE game_positions (
           account_id TEXT PRIMARY KEY REFERENCES game_heroes(account_id),
           x INTEGER NOT NULL,
           y INTEGER NOT NULL,
           updated_at INTEGER NOT NULL);)",
      R"(CREATE TABLE game_skills (
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           skill_id INTEGER NOT NULL,
           level INTEGER NOT NULL,
           PRIMARY KEY(account_id, skill_id));
         CREATE TABLE game_looks (
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           avatar_id INTEGER NOT NULL,
           PRIMARY KEY(account_id, avatar_id));)",
      R"(CREATE TABLE game_arena (
           account_id TEXT PRIMARY KEY REFERENCES game_heroes(account_id),
           battles INTEGER NOT NULL,
           wins INTEGER NOT NULL,
           losses INTEGER NOT NULL);
         CREATE TABLE game_boss_kills (
           tile_id INTEGER PRIMARY KEY,
           killed_at INTEGER NOT NULL);)",
      R"(CREATE TABLE game_player_events (
           id {AUTO_ID},
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           event_id INTEGER NOT NULL,
           period INTEGER NOT NULL,
           progress INTEGER NOT NULL DEFAULT 0,
           finished INTEGER NOT NULL DEFAULT 0,
           UNIQUE(account_id, event_id, period));
         CREATE TABLE game_reward_state (
           account_id TEXT PRIMARY KEY REFERENCES game_heroes(account_id),
           daily_cycle INTEGER NOT NULL DEFAULT 0,
           last_daily_day INTEGER NOT NULL DEFAULT -1,
           video_next_at INTEGER NOT NULL DEFAULT 0,
           premium_ends_at INTEGER NOT NULL DEFAULT 0);
         CREATE TABLE game_chest_timers (
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           event_id INTEGER NOT NULL,
           free_at INTEGER NOT NULL,
           PRIMARY KEY(account_id, event_id));
         CREATE TABLE game_used_payloads (
           account_id TEXT NOT NULL,
           salt TEXT NOT NULL,
           used_at INTEGER NOT NULL,
           PRIMARY KEY(account_id, salt));)",
      R"(CREATE TABLE game_friends (
           id INTEGER PRIMARY KEY AUTOINCREMENT,
           account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           friend_account_id TEXT NOT NULL REFERENCES game_heroes(account_id),
           accepted INTEGER NOT NULL,
           waiting INTEGER NOT NULL,
           created_at INTEGER NOT NULL,
           UNIQUE(account_id, friend_account_id));)",
      R"(CREATE TABLE game_chat_history (
           id {AUTO_ID},
           channel TEXT NOT NULL,
           created_at INTEGER NOT NULL,
           record TEXT NOT NULL);
         CREATE INDEX game_chat_history_by_channel ON game_chat_history(channel, id);)",
  };
  // The list is a function-local static, built once on the first call, so the returned reference
  // stays valid until the program's static objects are destroyed and callers need no copy.
  // Position is the only thing that identifies a step, as none carries a number or name: the chat
  // history step is at index 6, and the next one appended would be at index 7. Inserting or
  // reordering would shift the later indexes. A step that adds a NOT NULL column to a table with
  // rows should give it a default, since the existing rows have no value for it.
  return steps;
}

}  // namespace realm::game
