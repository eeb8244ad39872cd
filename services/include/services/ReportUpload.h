#pragma once
// Uploads the crash-log and analytics entries the log writes (crashlog.jsonl and analytics.jsonl
// in the data folder) to the cloud's ingestion endpoints: every 30 seconds of the frame clock,
// the lines added since the last upload go as one list; the position reached is kept next to
// each file (*.sent), so nothing is sent twice or lost across runs. A failed upload is retried
// at the next round. Main thread only; pumped by the ServiceHost.
namespace services {

class ReportUpload {
 public:
  static void Pump();
  // Uploads what is waiting now, without waiting for the next round.
  static void Flush();
  // True while an upload waits for its answer.
  static bool Uploading();
  static void Reset();
};

}  // namespace services
