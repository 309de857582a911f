#include "core/store/migrations.h"

#include "core/store/stage_meanings.h"

#include <string>

// Every migration is frozen once shipped: stored databases record the number
// of the last one they received, so editing an old entry would leave those
// databases with a schema no build describes. Add new work at the end only.
//
// Conventions the statements follow: only TEXT, INTEGER and REAL columns; no
// FOREIGN KEY or CHECK clauses (closed vocabularies stay data, so a new value
// never needs a migration); times are REAL seconds since 1970; flags are
// INTEGER NOT NULL with a default; columns arrive later only through
// ALTER TABLE ... ADD COLUMN, and nothing is ever dropped or renamed.

namespace tavik {

namespace {

// Bookkeeping: settings of the database itself and the change log.
constexpr const char* kV1 = R"SQL(
CREATE TABLE IF NOT EXISTS meta (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS changes (
  seq   INTEGER PRIMARY KEY AUTOINCREMENT,
  tbl   TEXT NOT NULL,
  key   TEXT NOT NULL,
  op    TEXT NOT NULL,
  actor TEXT NOT NULL,
  at    REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS changes_at ON changes(at);
)SQL";

// The roster, conversations, timeline, stages, tags, notes and writing pairs.
constexpr const char* kV2 = R"SQL(
CREATE TABLE IF NOT EXISTS people (
  id               TEXT PRIMARY KEY,
  workspace_id     TEXT NOT NULL DEFAULT 'ws_local',
  display_name     TEXT NOT NULL,
  handle           TEXT,
  email            TEXT,
  phone            TEXT,
  avatar_path      TEXT,
  stage            TEXT NOT NULL DEFAULT 'new_lead',
  stage_since      REAL,
  owner_id         TEXT,
  setter_id        TEXT,
  closer_id        TEXT,
  source           TEXT,
  source_detail    TEXT,
  first_seen_at    REAL,
  last_activity_at REAL,
  client_id        TEXT,
  archived         INTEGER NOT NULL DEFAULT 0,
  deleted          INTEGER NOT NULL DEFAULT 0,
  updated_at       REAL NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS people_handle ON people(workspace_id, handle) WHERE handle IS NOT NULL;
CREATE INDEX IF NOT EXISTS people_email ON people(workspace_id, lower(email));
CREATE INDEX IF NOT EXISTS people_stage ON people(workspace_id, stage, last_activity_at DESC);

CREATE TABLE IF NOT EXISTS identities (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL,
  kind         TEXT NOT NULL,
  value        TEXT NOT NULL,
  confidence   REAL NOT NULL DEFAULT 1.0,
  source       TEXT NOT NULL,
  updated_at   REAL NOT NULL,
  UNIQUE (workspace_id, kind, value)
);
CREATE INDEX IF NOT EXISTS identities_person ON identities(person_id);

CREATE TABLE IF NOT EXISTS threads (
  id                TEXT PRIMARY KEY,
  workspace_id      TEXT NOT NULL DEFAULT 'ws_local',
  person_id         TEXT NOT NULL,
  channel           TEXT NOT NULL,
  external_id       TEXT,
  last_message_at   REAL,
  last_inbound_at   REAL,
  unread            INTEGER NOT NULL DEFAULT 0,
  window_expires_at REAL,
  pinned            INTEGER NOT NULL DEFAULT 0,
  archived          INTEGER NOT NULL DEFAULT 0,
  spam              INTEGER NOT NULL DEFAULT 0,
  updated_at        REAL NOT NULL,
  UNIQUE (workspace_id, channel, external_id)
);
CREATE INDEX IF NOT EXISTS threads_person ON threads(person_id);
CREATE INDEX IF NOT EXISTS threads_recent ON threads(workspace_id, archived, last_message_at DESC);

CREATE TABLE IF NOT EXISTS messages (
  id               TEXT PRIMARY KEY,
  workspace_id     TEXT NOT NULL DEFAULT 'ws_local',
  thread_id        TEXT NOT NULL,
  external_id      TEXT,
  direction        TEXT NOT NULL,
  actor_id         TEXT,
  kind             TEXT NOT NULL,
  body             TEXT,
  media_path       TEXT,
  duration_ms      INTEGER,
  reply_to_context TEXT,
  variant_id       TEXT,
  sent_at          REAL NOT NULL,
  delivered_at     REAL,
  read_at          REAL,
  updated_at       REAL NOT NULL,
  UNIQUE (workspace_id, external_id)
);
CREATE INDEX IF NOT EXISTS messages_thread ON messages(thread_id, sent_at DESC);

CREATE TABLE IF NOT EXISTS events (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL,
  kind         TEXT NOT NULL,
  title        TEXT NOT NULL,
  detail       TEXT,
  actor_id     TEXT,
  actor_kind   TEXT,
  ref_table    TEXT,
  ref_id       TEXT,
  occurred_at  REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS events_person ON events(person_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS events_kind ON events(workspace_id, kind, occurred_at DESC);

CREATE TABLE IF NOT EXISTS stages (
  key          TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  label        TEXT NOT NULL,
  ord          INTEGER NOT NULL,
  kind         TEXT NOT NULL,
  sla_hours    INTEGER,
  updated_at   REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS tags (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  label        TEXT NOT NULL,
  colour       TEXT,
  ai           INTEGER NOT NULL DEFAULT 0,
  updated_at   REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS person_tags (
  person_id  TEXT NOT NULL,
  tag_id     TEXT NOT NULL,
  added_by   TEXT,
  confidence REAL,
  at         REAL NOT NULL,
  PRIMARY KEY (person_id, tag_id)
);

CREATE TABLE IF NOT EXISTS notes (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL,
  author_id    TEXT,
  body         TEXT NOT NULL,
  mentions     TEXT,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS notes_person ON notes(person_id, created_at DESC);

CREATE TABLE IF NOT EXISTS pairs (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  domain       TEXT NOT NULL,
  raw          TEXT NOT NULL,
  shaped       TEXT,
  kept         TEXT,
  context      TEXT,
  actor        TEXT NOT NULL,
  at           REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS pairs_domain ON pairs(domain, at DESC);
)SQL";

constexpr const char* kV3 = R"SQL(
CREATE TABLE IF NOT EXISTS team (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  name         TEXT NOT NULL,
  email        TEXT,
  role         TEXT NOT NULL DEFAULT 'both',
  avatar_path  TEXT,
  active       INTEGER NOT NULL DEFAULT 1,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS team_active ON team(workspace_id, active, name);
)SQL";

constexpr const char* kV4 = R"SQL(
CREATE TABLE IF NOT EXISTS summaries (
  id             TEXT PRIMARY KEY,
  workspace_id   TEXT NOT NULL DEFAULT 'ws_local',
  person_id      TEXT NOT NULL,
  kind           TEXT NOT NULL DEFAULT 'chat',
  body           TEXT NOT NULL,
  source_count   INTEGER NOT NULL DEFAULT 0,
  source_last_at REAL,
  model          TEXT,
  generated_at   REAL NOT NULL,
  updated_at     REAL NOT NULL,
  UNIQUE (workspace_id, person_id, kind)
);
CREATE INDEX IF NOT EXISTS summaries_person ON summaries(person_id, kind);
)SQL";

constexpr const char* kV5 = R"SQL(
ALTER TABLE tags ADD COLUMN rule TEXT;
ALTER TABLE person_tags ADD COLUMN why TEXT;
ALTER TABLE person_tags ADD COLUMN by TEXT NOT NULL DEFAULT 'human';
)SQL";

constexpr const char* kV6 = R"SQL(
CREATE TABLE IF NOT EXISTS calls (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL,
  scheduled_at REAL NOT NULL,
  duration_min INTEGER NOT NULL DEFAULT 30,
  kind         TEXT NOT NULL DEFAULT 'discovery',
  status       TEXT NOT NULL DEFAULT 'booked',
  outcome      TEXT,
  setter_id    TEXT,
  closer_id    TEXT,
  notes        TEXT,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS calls_person ON calls(person_id, scheduled_at DESC);
CREATE INDEX IF NOT EXISTS calls_when ON calls(workspace_id, status, scheduled_at);

CREATE TABLE IF NOT EXISTS team_messages (
  id            TEXT PRIMARY KEY,
  workspace_id  TEXT NOT NULL DEFAULT 'ws_local',
  channel       TEXT NOT NULL DEFAULT 'general',
  author_id     TEXT NOT NULL,
  body          TEXT NOT NULL,
  mentions      TEXT,
  ref_person_id TEXT,
  pinned        INTEGER NOT NULL DEFAULT 0,
  created_at    REAL NOT NULL,
  updated_at    REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS team_messages_channel ON team_messages(workspace_id, channel, created_at DESC);
CREATE INDEX IF NOT EXISTS team_messages_pinned ON team_messages(workspace_id, channel, pinned, created_at DESC);

CREATE TABLE IF NOT EXISTS team_reads (
  member_id    TEXT NOT NULL,
  channel      TEXT NOT NULL,
  last_read_at REAL NOT NULL,
  PRIMARY KEY (member_id, channel)
);
)SQL";

// created_at is recovered from the change log: a single-key row's change key
// is its id, so the member's earliest team change is when they were added.
constexpr const char* kV7 = R"SQL(
ALTER TABLE team ADD COLUMN created_at REAL;
ALTER TABLE team ADD COLUMN timezone TEXT;
ALTER TABLE team ADD COLUMN capacity_leads INTEGER NOT NULL DEFAULT 20;
ALTER TABLE team ADD COLUMN capacity_convos INTEGER NOT NULL DEFAULT 30;
UPDATE team SET created_at = (
  SELECT MIN(c.at) FROM changes c WHERE c.tbl = 'team' AND c.key = team.id
) WHERE created_at IS NULL;
CREATE INDEX IF NOT EXISTS events_actor ON events(actor_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS messages_actor ON messages(actor_id, sent_at DESC);
)SQL";

constexpr const char* kV8 = R"SQL(
CREATE TABLE IF NOT EXISTS presence (
  member_id    TEXT PRIMARY KEY,
  state        TEXT NOT NULL DEFAULT 'offline',
  last_seen_at REAL NOT NULL,
  device       TEXT
);
)SQL";

constexpr const char* kV9 = R"SQL(
CREATE TABLE IF NOT EXISTS channels (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  name         TEXT NOT NULL,
  kind         TEXT NOT NULL DEFAULT 'channel',
  topic        TEXT,
  created_by   TEXT,
  created_at   REAL NOT NULL,
  archived     INTEGER NOT NULL DEFAULT 0,
  updated_at   REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS channel_members (
  channel_id TEXT NOT NULL,
  member_id  TEXT NOT NULL,
  added_at   REAL NOT NULL,
  PRIMARY KEY (channel_id, member_id)
);
CREATE INDEX IF NOT EXISTS channel_members_member ON channel_members(member_id, channel_id);
INSERT OR IGNORE INTO channels(id, name, kind, topic, created_at, updated_at)
VALUES('general', 'general', 'channel', 'Everything the team says about the leads',
       CAST(strftime('%s','now') AS REAL), CAST(strftime('%s','now') AS REAL));
INSERT OR IGNORE INTO channel_members(channel_id, member_id, added_at)
SELECT 'general', id, CAST(strftime('%s','now') AS REAL) FROM team WHERE active = 1;
)SQL";

constexpr const char* kV10 = R"SQL(
ALTER TABLE messages ADD COLUMN send_state TEXT;
ALTER TABLE messages ADD COLUMN send_error TEXT;
CREATE INDEX IF NOT EXISTS messages_external ON messages(external_id);
)SQL";

constexpr const char* kV11 = R"SQL(
CREATE TABLE IF NOT EXISTS payments (
  id             TEXT PRIMARY KEY,
  workspace_id   TEXT NOT NULL DEFAULT 'ws_local',
  person_id      TEXT,
  external_id    TEXT,
  provider       TEXT NOT NULL,
  amount_cents   INTEGER NOT NULL DEFAULT 0,
  currency       TEXT NOT NULL DEFAULT 'USD',
  fee_cents      INTEGER NOT NULL DEFAULT 0,
  refund_cents   INTEGER NOT NULL DEFAULT 0,
  status         TEXT NOT NULL DEFAULT 'paid',
  deal           TEXT,
  customer_name  TEXT,
  customer_email TEXT,
  setter_id      TEXT,
  closer_id      TEXT,
  occurred_at    REAL NOT NULL,
  created_at     REAL NOT NULL,
  updated_at     REAL NOT NULL,
  UNIQUE (workspace_id, provider, external_id)
);
CREATE INDEX IF NOT EXISTS payments_when ON payments(workspace_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS payments_person ON payments(person_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS payments_status ON payments(workspace_id, status, occurred_at DESC);
ALTER TABLE team ADD COLUMN commission_pct REAL;
)SQL";

constexpr const char* kV12 = R"SQL(
CREATE TABLE IF NOT EXISTS providers (
  provider        TEXT PRIMARY KEY,
  workspace_id    TEXT NOT NULL DEFAULT 'ws_local',
  label           TEXT,
  fee_pct         REAL,
  fee_fixed_cents INTEGER,
  source          TEXT,
  connected       INTEGER NOT NULL DEFAULT 0,
  updated_at      REAL NOT NULL
);
)SQL";

constexpr const char* kV13 = R"SQL(
ALTER TABLE payments ADD COLUMN match_method TEXT;
ALTER TABLE payments ADD COLUMN match_confidence REAL;
ALTER TABLE payments ADD COLUMN matched_at REAL;
ALTER TABLE payments ADD COLUMN match_ambiguous TEXT;
ALTER TABLE payments ADD COLUMN call_id TEXT;
ALTER TABLE payments ADD COLUMN customer_ref TEXT;
CREATE INDEX IF NOT EXISTS payments_unmatched ON payments(workspace_id, occurred_at DESC) WHERE person_id IS NULL;
)SQL";

constexpr const char* kV14 = R"SQL(
CREATE TABLE IF NOT EXISTS links (
  id             TEXT PRIMARY KEY,
  workspace_id   TEXT NOT NULL DEFAULT 'ws_local',
  label          TEXT NOT NULL,
  target_url     TEXT NOT NULL,
  placement      TEXT NOT NULL DEFAULT 'dm',
  og_title       TEXT,
  og_description TEXT,
  og_image_path  TEXT,
  created_by     TEXT,
  created_at     REAL NOT NULL,
  updated_at     REAL NOT NULL,
  archived       INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS links_live ON links(workspace_id, created_at DESC) WHERE archived = 0;

CREATE TABLE IF NOT EXISTS link_sends (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  link_id      TEXT NOT NULL,
  person_id    TEXT NOT NULL,
  slug         TEXT NOT NULL,
  thread_id    TEXT,
  message_id   TEXT,
  sent_by      TEXT,
  sent_at      REAL NOT NULL,
  UNIQUE (workspace_id, slug)
);
CREATE INDEX IF NOT EXISTS link_sends_link ON link_sends(link_id, sent_at DESC);
CREATE INDEX IF NOT EXISTS link_sends_person ON link_sends(person_id, sent_at DESC);
CREATE INDEX IF NOT EXISTS link_sends_by ON link_sends(sent_by, sent_at DESC);

CREATE TABLE IF NOT EXISTS link_clicks (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  link_id      TEXT NOT NULL,
  link_send_id TEXT,
  person_id    TEXT,
  at           REAL NOT NULL,
  device       TEXT,
  country      TEXT,
  referer      TEXT
);
CREATE INDEX IF NOT EXISTS link_clicks_link ON link_clicks(link_id, at DESC);
CREATE INDEX IF NOT EXISTS link_clicks_person ON link_clicks(person_id, at DESC);
CREATE INDEX IF NOT EXISTS link_clicks_send ON link_clicks(link_send_id);
)SQL";

constexpr const char* kV15 = R"SQL(
CREATE TABLE IF NOT EXISTS yt_channels (
  id             TEXT PRIMARY KEY,
  workspace_id   TEXT NOT NULL DEFAULT 'ws_local',
  title          TEXT NOT NULL,
  handle         TEXT,
  thumb_url      TEXT,
  thumb_path     TEXT,
  subscribers    INTEGER,
  video_count    INTEGER,
  connected_at   REAL NOT NULL,
  last_synced_at REAL,
  last_error     TEXT,
  active         INTEGER NOT NULL DEFAULT 1,
  updated_at     REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS yt_channels_active ON yt_channels(workspace_id, active);

CREATE TABLE IF NOT EXISTS yt_videos (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  channel_id   TEXT NOT NULL,
  title        TEXT NOT NULL,
  description  TEXT,
  thumb_url    TEXT,
  thumb_path   TEXT,
  published_at REAL NOT NULL,
  duration_sec INTEGER,
  views        INTEGER,
  likes        INTEGER,
  comments     INTEGER,
  stats_at     REAL,
  archived     INTEGER NOT NULL DEFAULT 0,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS yt_videos_channel ON yt_videos(channel_id, published_at DESC);

ALTER TABLE links ADD COLUMN video_id TEXT;
CREATE INDEX IF NOT EXISTS links_video ON links(video_id);
)SQL";

constexpr const char* kV16 = R"SQL(
ALTER TABLE link_clicks ADD COLUMN browser TEXT;
ALTER TABLE link_clicks ADD COLUMN os TEXT;
)SQL";

constexpr const char* kV17 = R"SQL(
CREATE TABLE IF NOT EXISTS yt_edits (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  video_id     TEXT NOT NULL,
  channel_id   TEXT NOT NULL,
  before_text  TEXT NOT NULL,
  after_text   TEXT NOT NULL,
  swapped      TEXT,
  swaps        INTEGER NOT NULL DEFAULT 0,
  state        TEXT NOT NULL DEFAULT 'applied',
  error        TEXT,
  at           REAL NOT NULL,
  undone_at    REAL
);
CREATE INDEX IF NOT EXISTS yt_edits_video ON yt_edits(video_id, at DESC);
CREATE INDEX IF NOT EXISTS yt_edits_state ON yt_edits(state, at DESC);
)SQL";

constexpr const char* kV18 = R"SQL(
CREATE TABLE IF NOT EXISTS yt_placements (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  link_id      TEXT NOT NULL,
  video_id     TEXT NOT NULL,
  slug         TEXT NOT NULL,
  target_url   TEXT NOT NULL,
  at           REAL NOT NULL,
  edit_id      TEXT,
  UNIQUE (workspace_id, slug)
);
CREATE INDEX IF NOT EXISTS yt_placements_link ON yt_placements(link_id);
CREATE INDEX IF NOT EXISTS yt_placements_video ON yt_placements(video_id);
ALTER TABLE link_clicks ADD COLUMN placement_id TEXT;
CREATE INDEX IF NOT EXISTS link_clicks_placement ON link_clicks(placement_id);
)SQL";

constexpr const char* kV19 = R"SQL(
ALTER TABLE threads ADD COLUMN spam_why TEXT;
ALTER TABLE threads ADD COLUMN spam_cleared INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS excluded_accounts (
  handle      TEXT PRIMARY KEY,
  note        TEXT,
  excluded_by TEXT,
  at          REAL NOT NULL
);
)SQL";

constexpr const char* kV20 = R"SQL(
CREATE TABLE IF NOT EXISTS tag_reviews (
  person_id TEXT NOT NULL,
  tag_id    TEXT NOT NULL,
  why       TEXT,
  at        REAL NOT NULL,
  PRIMARY KEY (person_id, tag_id)
);
CREATE INDEX IF NOT EXISTS tag_reviews_at ON tag_reviews(at DESC);
)SQL";

constexpr const char* kV21 = R"SQL(
ALTER TABLE tags ADD COLUMN kind TEXT;
UPDATE tags SET kind = 'rule' WHERE IFNULL(rule, '') <> '' AND kind IS NULL;
)SQL";

constexpr const char* kV22 = R"SQL(
ALTER TABLE tags ADD COLUMN facet TEXT;
ALTER TABLE tags ADD COLUMN exclusive INTEGER NOT NULL DEFAULT 0;
ALTER TABLE person_tags ADD COLUMN evidence TEXT;
)SQL";

// Uses of a tag go first, so no person is left carrying a tag that is gone.
constexpr const char* kV23 = R"SQL(
DELETE FROM person_tags WHERE tag_id IN ('tag_intent_lead', 'tag_intent_warm', 'tag_intent_hot',
  'tag_intent_price', 'tag_intent_unfit', 'tag_intent_client');
DELETE FROM tags WHERE id IN ('tag_intent_lead', 'tag_intent_warm', 'tag_intent_hot',
  'tag_intent_price', 'tag_intent_unfit', 'tag_intent_client');
)SQL";

constexpr const char* kV24 = R"SQL(
DELETE FROM person_tags WHERE tag_id IN ('tag_qual_yes', 'tag_qual_no', 'tag_qual_unknown');
DELETE FROM tags WHERE id IN ('tag_qual_yes', 'tag_qual_no', 'tag_qual_unknown');
)SQL";

constexpr const char* kV25 = R"SQL(
CREATE TABLE IF NOT EXISTS meetings (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  title        TEXT NOT NULL,
  kind         TEXT NOT NULL DEFAULT 'team',
  starts_at    REAL NOT NULL,
  duration_min INTEGER NOT NULL DEFAULT 30,
  location     TEXT,
  notes        TEXT,
  source       TEXT NOT NULL DEFAULT 'tavik',
  external_id  TEXT,
  created_by   TEXT,
  recurrence   TEXT,
  cancelled    INTEGER NOT NULL DEFAULT 0,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL,
  UNIQUE (workspace_id, source, external_id)
);
CREATE INDEX IF NOT EXISTS meetings_when ON meetings(workspace_id, starts_at);
CREATE INDEX IF NOT EXISTS meetings_source ON meetings(workspace_id, source, starts_at);

CREATE TABLE IF NOT EXISTS meeting_attendees (
  meeting_id TEXT NOT NULL,
  team_id    TEXT,
  person_id  TEXT,
  PRIMARY KEY (meeting_id, team_id, person_id)
);
CREATE INDEX IF NOT EXISTS meeting_attendees_team ON meeting_attendees(team_id);

CREATE TABLE IF NOT EXISTS calendar_sources (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  provider     TEXT NOT NULL,
  label        TEXT NOT NULL,
  account      TEXT,
  connected    INTEGER NOT NULL DEFAULT 0,
  last_sync_at REAL,
  updated_at   REAL NOT NULL
);
)SQL";

constexpr const char* kV26 = R"SQL(
ALTER TABLE links ADD COLUMN display_domain TEXT;
ALTER TABLE links ADD COLUMN icon_mode TEXT NOT NULL DEFAULT 'auto';
ALTER TABLE links ADD COLUMN icon_path TEXT;
ALTER TABLE links ADD COLUMN accent TEXT;
ALTER TABLE links ADD COLUMN resource_type TEXT;
ALTER TABLE links ADD COLUMN track_clicks INTEGER NOT NULL DEFAULT 1;
CREATE TABLE IF NOT EXISTS link_tags (
  link_id TEXT NOT NULL,
  tag     TEXT NOT NULL,
  at      REAL NOT NULL,
  PRIMARY KEY (link_id, tag)
);
CREATE INDEX IF NOT EXISTS link_tags_tag ON link_tags(tag, link_id);
)SQL";

constexpr const char* kV27 = R"SQL(
ALTER TABLE links ADD COLUMN external_uri TEXT;
CREATE INDEX IF NOT EXISTS links_external ON links(external_uri);
ALTER TABLE meetings ADD COLUMN event_type TEXT;
CREATE INDEX IF NOT EXISTS meetings_event_type ON meetings(workspace_id, event_type, starts_at);
)SQL";

constexpr const char* kV28 = R"SQL(
CREATE TABLE IF NOT EXISTS link_variants (
  id             TEXT PRIMARY KEY,
  workspace_id   TEXT NOT NULL DEFAULT 'ws_local',
  link_id        TEXT NOT NULL,
  name           TEXT NOT NULL,
  og_title       TEXT,
  og_description TEXT,
  og_image_path  TEXT,
  active         INTEGER NOT NULL DEFAULT 1,
  created_at     REAL NOT NULL,
  updated_at     REAL NOT NULL,
  UNIQUE (workspace_id, link_id, name)
);
CREATE INDEX IF NOT EXISTS link_variants_link ON link_variants(workspace_id, link_id, active);
ALTER TABLE link_sends ADD COLUMN variant TEXT;
CREATE INDEX IF NOT EXISTS link_sends_variant ON link_sends(link_id, variant);
)SQL";

constexpr const char* kV29 = R"SQL(
ALTER TABLE links ADD COLUMN bg_image_path TEXT;
)SQL";

constexpr const char* kV30 = R"SQL(
ALTER TABLE links ADD COLUMN bg_dim REAL;
ALTER TABLE links ADD COLUMN bg_source_path TEXT;
)SQL";

constexpr const char* kV31 = R"SQL(
ALTER TABLE links ADD COLUMN bg_ink TEXT;
ALTER TABLE links ADD COLUMN bg_halo INTEGER;
)SQL";

constexpr const char* kV32 = R"SQL(
ALTER TABLE links ADD COLUMN pdf_pages INTEGER;
ALTER TABLE links ADD COLUMN file_bytes INTEGER;
)SQL";

constexpr const char* kV33 = R"SQL(
ALTER TABLE links ADD COLUMN og_image_url TEXT;
)SQL";

constexpr const char* kV34 = R"SQL(
ALTER TABLE link_variants ADD COLUMN og_image_url TEXT;
)SQL";

constexpr const char* kV35 = R"SQL(
ALTER TABLE team_messages ADD COLUMN ref_meeting_id TEXT;
)SQL";

constexpr const char* kV36 = R"SQL(
ALTER TABLE messages ADD COLUMN media_shape TEXT;
)SQL";

constexpr const char* kV37 = R"SQL(
CREATE TABLE IF NOT EXISTS automations (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  name         TEXT NOT NULL,
  trigger_kind TEXT NOT NULL,
  trigger_json TEXT,
  armed        INTEGER NOT NULL DEFAULT 0,
  auto_send    INTEGER NOT NULL DEFAULT 0,
  archived     INTEGER NOT NULL DEFAULT 0,
  created_by   TEXT,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automations_live ON automations(workspace_id, archived, armed);

CREATE TABLE IF NOT EXISTS automation_nodes (
  id            TEXT PRIMARY KEY,
  automation_id TEXT NOT NULL,
  kind          TEXT NOT NULL,
  config_json   TEXT,
  position      INTEGER NOT NULL DEFAULT 0,
  next_id       TEXT,
  branch_id     TEXT,
  x             REAL NOT NULL DEFAULT 0,
  y             REAL NOT NULL DEFAULT 0,
  created_at    REAL NOT NULL,
  updated_at    REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automation_nodes_of ON automation_nodes(automation_id, position);

CREATE TABLE IF NOT EXISTS automation_runs (
  id            TEXT PRIMARY KEY,
  automation_id TEXT NOT NULL,
  person_id     TEXT,
  thread_id     TEXT,
  state         TEXT NOT NULL DEFAULT 'running',
  skip_reason   TEXT,
  last_node_id  TEXT,
  due_at        REAL,
  started_at    REAL NOT NULL,
  ended_at      REAL,
  updated_at    REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automation_runs_due ON automation_runs(state, due_at);
CREATE INDEX IF NOT EXISTS automation_runs_person ON automation_runs(person_id, started_at DESC);
-- A lead who trips the same trigger twice must not get two sequences at once.
CREATE UNIQUE INDEX IF NOT EXISTS automation_runs_one_live ON automation_runs(automation_id, person_id) WHERE state = 'running';

CREATE TABLE IF NOT EXISTS automation_steps (
  id         TEXT PRIMARY KEY,
  run_id     TEXT NOT NULL,
  node_id    TEXT NOT NULL,
  outcome    TEXT NOT NULL,
  detail     TEXT,
  message_id TEXT,
  at         REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automation_steps_run ON automation_steps(run_id, at);

CREATE TABLE IF NOT EXISTS automation_misses (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT,
  thread_id    TEXT,
  text         TEXT NOT NULL,
  surface      TEXT NOT NULL DEFAULT 'dm',
  reason       TEXT NOT NULL,
  at           REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automation_misses_at ON automation_misses(workspace_id, at DESC);

CREATE TABLE IF NOT EXISTS person_fields (
  person_id  TEXT NOT NULL,
  field      TEXT NOT NULL,
  value      TEXT NOT NULL DEFAULT '',
  updated_at REAL NOT NULL,
  PRIMARY KEY (person_id, field)
);
)SQL";

constexpr const char* kV38 = R"SQL(
ALTER TABLE automations ADD COLUMN canvas_id TEXT;
)SQL";

constexpr const char* kV39 = R"SQL(
CREATE TABLE IF NOT EXISTS ig_events (
  id          INTEGER PRIMARY KEY,
  ig_id       TEXT NOT NULL,
  field       TEXT NOT NULL,
  external_id TEXT NOT NULL,
  sender_id   TEXT,
  outbound    INTEGER NOT NULL DEFAULT 0,
  occurred_at REAL,
  received_at REAL NOT NULL,
  payload     TEXT NOT NULL,
  applied_at  REAL,
  applied_by  TEXT,
  note        TEXT
);
CREATE INDEX IF NOT EXISTS ig_events_pending ON ig_events(applied_at, id);
CREATE INDEX IF NOT EXISTS ig_events_field ON ig_events(field, id);
)SQL";

constexpr const char* kV40 = R"SQL(
ALTER TABLE threads ADD COLUMN private INTEGER NOT NULL DEFAULT 0;
)SQL";

constexpr const char* kV41 = R"SQL(
ALTER TABLE automation_runs ADD COLUMN comment_id TEXT;
)SQL";

constexpr const char* kV42 = R"SQL(
ALTER TABLE messages ADD COLUMN media_link TEXT;
ALTER TABLE messages ADD COLUMN media_title TEXT;
)SQL";

constexpr const char* kV43 = R"SQL(
ALTER TABLE messages ADD COLUMN automation_id TEXT;
CREATE INDEX IF NOT EXISTS messages_automation ON messages(automation_id) WHERE automation_id IS NOT NULL;
)SQL";

constexpr const char* kV44 = R"SQL(
CREATE TABLE IF NOT EXISTS routing_rules (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  name         TEXT NOT NULL,
  slot         TEXT NOT NULL DEFAULT 'setter',
  ord          INTEGER NOT NULL DEFAULT 0,
  enabled      INTEGER NOT NULL DEFAULT 1,
  when_json    TEXT NOT NULL DEFAULT '{}',
  target_kind  TEXT NOT NULL DEFAULT 'pool',
  target_id    TEXT,
  strategy     TEXT NOT NULL DEFAULT 'least_loaded',
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS routing_rules_ord ON routing_rules(workspace_id, enabled, ord);

CREATE TABLE IF NOT EXISTS routing_decisions (
  id          TEXT PRIMARY KEY,
  person_id   TEXT NOT NULL,
  slot        TEXT NOT NULL,
  rule_id     TEXT,
  rule_name   TEXT NOT NULL,
  member_id   TEXT,
  member_name TEXT NOT NULL,
  why         TEXT NOT NULL,
  at          REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS routing_decisions_person ON routing_decisions(person_id, at DESC);
)SQL";

constexpr const char* kV45 = R"SQL(
ALTER TABLE people ADD COLUMN source_media TEXT;
CREATE INDEX IF NOT EXISTS people_source_media ON people(source_media) WHERE source_media IS NOT NULL;
CREATE TABLE IF NOT EXISTS ig_media (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  kind         TEXT NOT NULL DEFAULT '',
  caption      TEXT,
  permalink    TEXT,
  thumb_path   TEXT,
  posted_at    REAL,
  seen_at      REAL NOT NULL,
  updated_at   REAL NOT NULL
);
)SQL";

constexpr const char* kV46 = R"SQL(
ALTER TABLE team ADD COLUMN weight INTEGER NOT NULL DEFAULT 100;
ALTER TABLE team ADD COLUMN ramp_days INTEGER NOT NULL DEFAULT 0;
ALTER TABLE team ADD COLUMN ramp_start REAL;
)SQL";

constexpr const char* kV47 = R"SQL(
CREATE TABLE IF NOT EXISTS pixel_events (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  seq          INTEGER NOT NULL,
  kind         TEXT NOT NULL,
  person_id    TEXT,
  link_id      TEXT,
  send_id      TEXT,
  host         TEXT,
  path         TEXT,
  referer      TEXT,
  value_cents  INTEGER,
  currency     TEXT,
  device       TEXT,
  browser      TEXT,
  os           TEXT,
  country      TEXT,
  label        TEXT,
  at           REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS pixel_events_at ON pixel_events(workspace_id, at DESC);
CREATE INDEX IF NOT EXISTS pixel_events_page ON pixel_events(workspace_id, host, path);
CREATE INDEX IF NOT EXISTS pixel_events_person ON pixel_events(workspace_id, person_id, at DESC);
)SQL";

constexpr const char* kV48 = R"SQL(
CREATE INDEX IF NOT EXISTS people_client ON people(workspace_id, client_id) WHERE client_id IS NOT NULL;
)SQL";

// Only the insert rows of calendar sources leave the change log; their update
// and delete rows stay.
constexpr const char* kV49 = R"SQL(
DELETE FROM changes WHERE tbl = 'calendar_sources' AND op = 'insert';
)SQL";

constexpr const char* kV50 = R"SQL(
ALTER TABLE ig_events ADD COLUMN spam TEXT;
ALTER TABLE automation_runs ADD COLUMN igsid TEXT;
ALTER TABLE automation_steps ADD COLUMN meta_json TEXT;
ALTER TABLE automation_steps ADD COLUMN applied_at REAL;
CREATE TABLE IF NOT EXISTS automation_outcomes (
  id            TEXT PRIMARY KEY,
  person_id     TEXT,
  igsid         TEXT NOT NULL DEFAULT '',
  kind          TEXT NOT NULL,
  value         TEXT NOT NULL DEFAULT '',
  amount_cents  INTEGER NOT NULL DEFAULT 0,
  run_id        TEXT NOT NULL DEFAULT '',
  automation_id TEXT NOT NULL DEFAULT '',
  at            REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS automation_outcomes_auto ON automation_outcomes(automation_id, at DESC);
)SQL";

constexpr const char* kV51 = R"SQL(
CREATE TABLE IF NOT EXISTS draft_corrections (
  id        TEXT PRIMARY KEY,
  person_id TEXT NOT NULL DEFAULT '',
  thread_id TEXT NOT NULL DEFAULT '',
  draft     TEXT NOT NULL,
  sent      TEXT NOT NULL,
  edited    INTEGER NOT NULL DEFAULT 0,
  at        REAL NOT NULL
);
ALTER TABLE pixel_events ADD COLUMN visitor_id TEXT;
ALTER TABLE pixel_events ADD COLUMN landing TEXT;
ALTER TABLE pixel_events ADD COLUMN utm_source TEXT;
ALTER TABLE pixel_events ADD COLUMN utm_medium TEXT;
ALTER TABLE pixel_events ADD COLUMN utm_campaign TEXT;
ALTER TABLE pixel_events ADD COLUMN utm_content TEXT;
ALTER TABLE pixel_events ADD COLUMN utm_term TEXT;
ALTER TABLE pixel_events ADD COLUMN ref_host TEXT;
ALTER TABLE pixel_events ADD COLUMN click_src TEXT;
)SQL";

constexpr const char* kV52 = R"SQL(
CREATE TABLE IF NOT EXISTS tag_decisions (
  id        TEXT PRIMARY KEY,
  person_id TEXT NOT NULL,
  tag_id    TEXT NOT NULL,
  decision  TEXT NOT NULL,
  why       TEXT NOT NULL DEFAULT '',
  at        REAL NOT NULL
);
)SQL";

constexpr const char* kV53 = R"SQL(
ALTER TABLE meetings ADD COLUMN venue TEXT NOT NULL DEFAULT '';
)SQL";

constexpr const char* kV54 = R"SQL(
CREATE TABLE IF NOT EXISTS notion_pages (
  id          TEXT PRIMARY KEY,
  kind        TEXT NOT NULL DEFAULT 'page',
  title       TEXT NOT NULL DEFAULT '',
  url         TEXT NOT NULL DEFAULT '',
  parent      TEXT NOT NULL DEFAULT '',
  workspace   TEXT NOT NULL DEFAULT '',
  text        TEXT NOT NULL DEFAULT '',
  last_edited TEXT NOT NULL DEFAULT '',
  pulled_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS notion_pages_edited ON notion_pages(last_edited DESC);
)SQL";

constexpr const char* kV55 = R"SQL(
ALTER TABLE threads ADD COLUMN automation INTEGER NOT NULL DEFAULT 0;
ALTER TABLE threads ADD COLUMN automation_why TEXT;
ALTER TABLE threads ADD COLUMN automation_cleared INTEGER NOT NULL DEFAULT 0;
)SQL";

// Opens that are not a person clicking move out of link_clicks, by the same two
// rules the redirect applies to new requests. A personal send went to one
// person inside one conversation, and their real click arrives through the
// platform's link-redirect hosts; a bare Facebook origin on such a send is a
// link scanner. Sendless links are left alone: a Facebook page can really
// send visitors to them. Two opens of one send within 30 seconds are one open;
// the earliest (at equal times the smallest id) stays the click. Every repeat
// is chosen before any is deleted, so a burst of three keeps only the first.
constexpr const char* kV56 = R"SQL(
CREATE TABLE IF NOT EXISTS link_hits (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  link_id      TEXT NOT NULL,
  link_send_id TEXT,
  person_id    TEXT,
  at           REAL NOT NULL,
  kind         TEXT NOT NULL,
  device       TEXT,
  country      TEXT,
  referer      TEXT,
  browser      TEXT,
  os           TEXT,
  placement_id TEXT
);
CREATE INDEX IF NOT EXISTS link_hits_link ON link_hits(link_id, at DESC);
CREATE INDEX IF NOT EXISTS link_hits_kind ON link_hits(kind, at DESC);

INSERT OR IGNORE INTO link_hits(id, workspace_id, link_id, link_send_id, person_id, at, kind,
                                device, country, referer, browser, os, placement_id)
SELECT id, workspace_id, link_id, link_send_id, person_id, at, 'scan',
       device, country, referer, browser, os, placement_id
FROM link_clicks
WHERE IFNULL(link_send_id, '') <> ''
  AND referer IN ('https://www.facebook.com', 'http://www.facebook.com',
                  'https://facebook.com', 'http://facebook.com',
                  'https://m.facebook.com', 'http://m.facebook.com',
                  'https://web.facebook.com', 'http://web.facebook.com',
                  'https://mbasic.facebook.com', 'https://business.facebook.com');
DELETE FROM link_clicks WHERE id IN (SELECT id FROM link_hits);

INSERT OR IGNORE INTO link_hits(id, workspace_id, link_id, link_send_id, person_id, at, kind,
                                device, country, referer, browser, os, placement_id)
SELECT c.id, c.workspace_id, c.link_id, c.link_send_id, c.person_id, c.at, 'repeat',
       c.device, c.country, c.referer, c.browser, c.os, c.placement_id
FROM link_clicks c
WHERE IFNULL(c.link_send_id, '') <> ''
  AND EXISTS (
    SELECT 1 FROM link_clicks p
    WHERE p.link_send_id = c.link_send_id
      AND p.id <> c.id
      AND p.at <= c.at
      AND p.at > c.at - 30
      AND (p.at < c.at OR p.id < c.id)
  );
DELETE FROM link_clicks WHERE id IN (SELECT id FROM link_hits);
)SQL";

constexpr const char* kV57 = R"SQL(
ALTER TABLE link_clicks ADD COLUMN region TEXT;
ALTER TABLE link_clicks ADD COLUMN city TEXT;
ALTER TABLE link_hits ADD COLUMN region TEXT;
ALTER TABLE link_hits ADD COLUMN city TEXT;
)SQL";

// Earlier builds seeded demonstration people ("demo_", "fake_") and sample
// payments. The underscore is escaped so it is literal; LIKE folds ASCII case.
// Messages and thread-keyed rows go before the threads they are found through.
constexpr const char* kV58 = R"SQL(
DELETE FROM payments
WHERE external_id GLOB 'ch_s[0-9][0-9]'
   OR external_id GLOB 'rcpt_w[0-9][0-9]'
   OR external_id GLOB 'po_f[0-9][0-9]'
   OR external_id LIKE 'cs_selftest_%';

DELETE FROM identities          WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM events              WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM person_tags         WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM notes               WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM summaries           WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM calls               WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM payments            WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM link_clicks         WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM tag_reviews         WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM meeting_attendees   WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM routing_decisions   WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM pixel_events        WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM automation_outcomes WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM tag_decisions       WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM link_hits           WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';

DELETE FROM messages WHERE thread_id IN (
  SELECT id FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\');

DELETE FROM link_sends WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\'
  OR thread_id IN (SELECT id FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\');
DELETE FROM automation_runs WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\'
  OR thread_id IN (SELECT id FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\');
DELETE FROM automation_misses WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\'
  OR thread_id IN (SELECT id FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\');
DELETE FROM draft_corrections WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\'
  OR thread_id IN (SELECT id FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\');

DELETE FROM threads WHERE person_id LIKE 'demo\_%' ESCAPE '\' OR person_id LIKE 'fake\_%' ESCAPE '\';
DELETE FROM people WHERE id LIKE 'demo\_%' ESCAPE '\' OR id LIKE 'fake\_%' ESCAPE '\';
)SQL";

// A facet marked exclusive allows one tag per person. Of the tags a person
// already carries in such a facet, one attached by a human beats an automatic
// one; otherwise the later wins, and at equal times the greater tag id. The
// winner is beaten by nobody, so deleting every beaten row leaves exactly it.
constexpr const char* kV59 = R"SQL(
DELETE FROM person_tags
WHERE EXISTS (
  SELECT 1
  FROM tags ta, person_tags b, tags tb
  WHERE ta.id = person_tags.tag_id
    AND ta.exclusive = 1 AND IFNULL(ta.facet, '') <> ''
    AND b.person_id = person_tags.person_id
    AND b.tag_id <> person_tags.tag_id
    AND tb.id = b.tag_id
    AND tb.exclusive = 1 AND tb.facet = ta.facet
    AND (
      (b.by = 'human' AND person_tags.by <> 'human')
      OR ((b.by = 'human') = (person_tags.by = 'human')
          AND (b.at > person_tags.at
               OR (b.at = person_tags.at AND b.tag_id > person_tags.tag_id)))
    )
);
DELETE FROM person_tags WHERE person_id NOT IN (SELECT id FROM people);
DELETE FROM summaries WHERE IFNULL(person_id, '') <> '' AND person_id NOT IN (SELECT id FROM people);
)SQL";

constexpr const char* kV60 = R"SQL(
UPDATE tags
SET rule = 'Not engaged: either replying briefly with no interest in '
        || 'the offer, or gone silent for days after your last '
        || 'message without answering.',
    updated_at = strftime('%s','now')
WHERE id = 'tag_temp_cold';
)SQL";

// The last UPDATE repairs a "ghosted" row that existed under another label,
// order or kind before this migration.
constexpr const char* kV61 = R"SQL(
UPDATE stages SET ord = 11 WHERE key = 'automation';
UPDATE stages SET ord = 10 WHERE key = 'spam';
INSERT OR IGNORE INTO stages(key, label, ord, kind, sla_hours, updated_at)
VALUES('ghosted', 'Ghost', 9, 'open', NULL, strftime('%s','now'));
UPDATE stages SET label = 'Ghost', ord = 9, kind = 'open' WHERE key = 'ghosted';
)SQL";

constexpr const char* kV62 = R"SQL(
UPDATE messages SET kind = 'button', updated_at = strftime('%s','now')
WHERE kind = 'share' AND body LIKE '%[button: %' AND IFNULL(media_path, '') = '';
)SQL";

constexpr const char* kV63 = R"SQL(
UPDATE messages SET kind = 'text', updated_at = strftime('%s','now')
WHERE kind = 'share' AND direction = 'out'
  AND IFNULL(media_path, '') = '' AND IFNULL(media_link, '') = '';
)SQL";

constexpr const char* kV64 = R"SQL(
UPDATE messages SET kind = 'text', updated_at = strftime('%s','now')
WHERE kind = 'share'
  AND IFNULL(media_path, '') = '' AND IFNULL(media_link, '') = '';
)SQL";

constexpr const char* kV65 = R"SQL(
ALTER TABLE messages ADD COLUMN reaction TEXT;
ALTER TABLE messages ADD COLUMN edited_at REAL;
)SQL";

// The reason the assistant gave for a stage move becomes a note on the lead.
// The note id is derived from the event id, so no event yields two notes.
constexpr const char* kV66 = R"SQL(
INSERT INTO notes(id, person_id, author_id, body, mentions, created_at, updated_at)
SELECT 'note_stage_' || e.id,
       e.person_id,
       'tavik',
       'Status set to ' || COALESCE((SELECT s.label FROM stages s WHERE s.key = e.title), e.title)
         || '.' || char(10) || char(10) || e.detail,
       '',
       e.occurred_at,
       e.occurred_at
FROM events e
WHERE e.kind = 'stage' AND e.actor_kind = 'ai' AND IFNULL(e.detail, '') <> ''
  AND NOT EXISTS (SELECT 1 FROM notes n WHERE n.id = 'note_stage_' || e.id);
)SQL";

// U+FE0F after U+2764 asks for the emoji presentation of the heart.
constexpr const char* kV67 = R"SQL(
UPDATE messages SET reaction = reaction || char(65039), updated_at = strftime('%s','now')
WHERE reaction = char(10084);
)SQL";

// Definitions are only written where nobody has written one of their own.
// The texts are the ones new stores receive when their stages are seeded.
const std::string& v68() {
    static const std::string sql = [] {
        std::string out = "ALTER TABLE stages ADD COLUMN meaning TEXT;\n";
        for (const auto& [key, meaning] : kStageMeanings) {
            std::string quoted;
            for (char ch : meaning) {
                quoted += ch;
                if (ch == '\'') quoted += '\'';
            }
            out += "UPDATE stages SET meaning = '" + quoted + "'\nWHERE key = '" + std::string(key) +
                   "' AND IFNULL(meaning, '') = '';\n";
        }
        return out;
    }();
    return sql;
}

// Notes written before unseen-note tracking existed must not all light up.
constexpr const char* kV69 = R"SQL(
ALTER TABLE people ADD COLUMN notes_seen_at REAL;
UPDATE people SET notes_seen_at = strftime('%s','now') WHERE notes_seen_at IS NULL;
)SQL";

constexpr const char* kV70 = R"SQL(
CREATE TABLE IF NOT EXISTS corrections (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL DEFAULT '',
  subject      TEXT NOT NULL,
  ref_id       TEXT NOT NULL DEFAULT '',
  verdict      TEXT NOT NULL DEFAULT 'wrong',
  said         TEXT NOT NULL DEFAULT '',
  corrected    TEXT NOT NULL DEFAULT '',
  why          TEXT NOT NULL DEFAULT '',
  by           TEXT NOT NULL DEFAULT '',
  at           REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS corrections_person ON corrections(person_id, at DESC);
CREATE INDEX IF NOT EXISTS corrections_subject ON corrections(subject, at DESC);
)SQL";

constexpr const char* kV71 = R"SQL(
ALTER TABLE people ADD COLUMN ig_followers INTEGER;
ALTER TABLE people ADD COLUMN ig_verified INTEGER;
ALTER TABLE people ADD COLUMN follows_us INTEGER;
ALTER TABLE people ADD COLUMN we_follow INTEGER;
ALTER TABLE people ADD COLUMN profile_at REAL;
)SQL";

constexpr const char* kV72 = R"SQL(
ALTER TABLE tags ADD COLUMN hidden INTEGER NOT NULL DEFAULT 0;
UPDATE tags SET hidden = 1 WHERE id = 'tag_temp_unknown';
)SQL";

// External-content index: it keeps no copy of the text and indexes each
// message's body under its rowid, so messages must stay a rowid table and the
// triggers must see every insert, update and delete. The rebuild at the end
// indexes the messages stored before this migration.
constexpr const char* kV73 = R"SQL(
CREATE VIRTUAL TABLE IF NOT EXISTS msg_fts USING fts5(
  body,
  content = 'messages',
  content_rowid = 'rowid',
  tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER IF NOT EXISTS msg_fts_insert AFTER INSERT ON messages BEGIN
  INSERT INTO msg_fts(rowid, body) VALUES (new.rowid, new.body);
END;
CREATE TRIGGER IF NOT EXISTS msg_fts_delete AFTER DELETE ON messages BEGIN
  INSERT INTO msg_fts(msg_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
END;
CREATE TRIGGER IF NOT EXISTS msg_fts_update AFTER UPDATE ON messages BEGIN
  INSERT INTO msg_fts(msg_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
  INSERT INTO msg_fts(rowid, body) VALUES (new.rowid, new.body);
END;
INSERT INTO msg_fts(msg_fts) VALUES ('rebuild');
)SQL";

constexpr const char* kV74 = R"SQL(
CREATE TABLE IF NOT EXISTS snippets (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  label        TEXT NOT NULL,
  body         TEXT NOT NULL,
  uses         INTEGER NOT NULL DEFAULT 0,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS snippets_use ON snippets(uses DESC, label);
ALTER TABLE threads ADD COLUMN follow_up_at REAL;
ALTER TABLE threads ADD COLUMN follow_up_why TEXT;
ALTER TABLE threads ADD COLUMN follow_up_by TEXT;
CREATE INDEX IF NOT EXISTS threads_followup ON threads(follow_up_at);
)SQL";

// These tables mirror through the change log like every other table; nothing
// needs registering.
constexpr const char* kV75 = R"SQL(
CREATE TABLE IF NOT EXISTS tasks (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  person_id    TEXT NOT NULL,
  title        TEXT NOT NULL,
  due_at       REAL,
  assignee_id  TEXT,
  done         INTEGER NOT NULL DEFAULT 0,
  created_by   TEXT,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS tasks_person ON tasks(person_id, created_at DESC);

CREATE TABLE IF NOT EXISTS team_attachments (
  id           TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  message_id   TEXT NOT NULL,
  name         TEXT NOT NULL,
  url          TEXT NOT NULL,
  bytes        INTEGER NOT NULL DEFAULT 0,
  type         TEXT,
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS team_attachments_message ON team_attachments(message_id);

CREATE TABLE IF NOT EXISTS team_reactions (
  message_id   TEXT NOT NULL,
  member_id    TEXT NOT NULL,
  emoji        TEXT NOT NULL,
  workspace_id TEXT NOT NULL DEFAULT 'ws_local',
  created_at   REAL NOT NULL,
  updated_at   REAL NOT NULL,
  PRIMARY KEY (message_id, member_id, emoji)
);
)SQL";

constexpr const char* kV76 = R"SQL(
ALTER TABLE team_messages ADD COLUMN reply_to TEXT;
ALTER TABLE presence ADD COLUMN viewing TEXT;
)SQL";

constexpr const char* kV77 = R"SQL(
ALTER TABLE payments ADD COLUMN verified TEXT;
)SQL";

constexpr const char* kV78 = R"SQL(
ALTER TABLE payments ADD COLUMN fee_reported TEXT;
)SQL";

constexpr const char* kV79 = R"SQL(
ALTER TABLE messages ADD COLUMN my_reaction TEXT;
ALTER TABLE messages ADD COLUMN hidden_at REAL;
)SQL";

constexpr const char* kV80 = R"SQL(
ALTER TABLE links ADD COLUMN resource_read TEXT;
)SQL";

constexpr const char* kV81 = R"SQL(
ALTER TABLE changes ADD COLUMN fields TEXT;
)SQL";

constexpr const char* kV82 = R"SQL(
ALTER TABLE channels ADD COLUMN avatar_path TEXT NOT NULL DEFAULT '';
)SQL";

}  // namespace

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list = {
        {1, kV1},   {2, kV2},   {3, kV3},   {4, kV4},
        {5, kV5},   {6, kV6},   {7, kV7},   {8, kV8},
        {9, kV9},   {10, kV10}, {11, kV11}, {12, kV12},
        {13, kV13}, {14, kV14}, {15, kV15}, {16, kV16},
        {17, kV17}, {18, kV18}, {19, kV19}, {20, kV20},
        {21, kV21}, {22, kV22}, {23, kV23}, {24, kV24},
        {25, kV25}, {26, kV26}, {27, kV27}, {28, kV28},
        {29, kV29}, {30, kV30}, {31, kV31}, {32, kV32},
        {33, kV33}, {34, kV34}, {35, kV35}, {36, kV36},
        {37, kV37}, {38, kV38}, {39, kV39}, {40, kV40},
        {41, kV41}, {42, kV42}, {43, kV43}, {44, kV44},
        {45, kV45}, {46, kV46}, {47, kV47}, {48, kV48},
        {49, kV49}, {50, kV50}, {51, kV51}, {52, kV52},
        {53, kV53}, {54, kV54}, {55, kV55}, {56, kV56},
        {57, kV57}, {58, kV58}, {59, kV59}, {60, kV60},
        {61, kV61}, {62, kV62}, {63, kV63}, {64, kV64},
        {65, kV65}, {66, kV66}, {67, kV67}, {68, v68().c_str()},
        {69, kV69}, {70, kV70}, {71, kV71}, {72, kV72},
        {73, kV73}, {74, kV74}, {75, kV75}, {76, kV76},
        {77, kV77}, {78, kV78}, {79, kV79}, {80, kV80},
        {81, kV81}, {82, kV82},
    };
    return list;
}

}  // namespace tavik
