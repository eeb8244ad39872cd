#include "base/Log.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "JsonLineFile.h"
#include "SecretFilter.h"

namespace base::log {
namespace {

// Keeps the last kRecentLines lines for the driver's `logs` query.
class RingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<Line> Since(std::uint64_t since) {
    std::lock_guard lock(mutex_);
    std::vector<Line> out;
    for (const auto& line : lines_) {
      if (line.seq > since) out.push_back(line);
    }
    return out;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    Line line;
    line.seq = ++seq_;
    line.level = msg.level == spdlog::level::err    ? "error"
                 : msg.level == spdlog::level::warn ? "warning"
                                                    : "info";
    line.text.assign(msg.payload.data(), msg.payload.size());
    lines_.push_back(std::move(line));
    if (lines_.size() > kRecentLines) lines_.pop_front();
  }
  void flush_() override {}

 private:
  std::deque<Line> lines_;
  std::uint64_t seq_ = 0;
};

// Standard error, written in large pieces: lines gather in memory until a flush (every warning
// and error, once a second, at exit) or until a piece is full.
class BufferedConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    pending_.append(line.data(), line.size());
    if (pending_.size() >= kPieceBytes) flush_();
  }
  void flush_() override {
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = ::write(STDERR_FILENO, pending_.data() + done, pending_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // nowhere to write to: the lines are dropped, not kept forever
      done += static_cast<std::size_t>(n);
    }
    pending_.clear();
  }

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  std::string pending_;
};

// A text longer than this is cut in the console and the log file, which say how long it was; the
// ring of recent lines keeps it whole.
constexpr std::size_t kLongText = 2048;

// The first `limit` bytes of a text, ending on a whole UTF-8 character, and its length.
std::string CutText(std::string_view text, std::size_t limit) {
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return fmt::format("{}... ({} bytes)", text.substr(0, end), text.size());
}

// Redacts each line once and hands the clean copy to every sink behind it. Nothing reaches a
// sink without passing here.
class RedactingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // `whole` receives every line uncut; the others get long texts cut.
  void SetSinks(std::vector<spdlog::sink_ptr> sinks, spdlog::sink_ptr whole) {
    std::lock_guard lock(mutex_);
    for (auto& s : sinks_) s->flush();
    sinks_ = std::move(sinks);
    whole_ = std::move(whole);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Redacted whole before it is cut, so a cut never leaves part of a secret.
    const std::string clean = detail::SecretFilter::Instance().Redact(
        std::string_view(msg.payload.data(), msg.payload.size()));
    spdlog::details::log_msg copy = msg;
    copy.payload = spdlog::string_view_t(clean.data(), clean.size());
    if (whole_ && whole_->should_log(copy.level)) whole_->log(copy);
    std::string cut;
    if (clean.size() > kLongText) {
      cut = CutText(clean, kLongText);
      copy.payload = spdlog::string_view_t(cut.data(), cut.size());
    }
    for (auto& s : sinks_) {
      if (s->should_log(copy.level)) s->log(copy);
    }
  }
  void flush_() override {
    for (auto& s : sinks_) s->flush();
  }

 private:
  std::vector<spdlog::sink_ptr> sinks_;
  spdlog::sink_ptr whole_;
};

struct State {
  std::mutex initMutex;
  std::shared_ptr<RedactingSink> root = std::make_shared<RedactingSink>();
  std::shared_ptr<RingSink> ring = std::make_shared<RingSink>();
  // Standard error, so that standard output stays free for lines other programs read.
  spdlog::sink_ptr console = std::make_shared<BufferedConsoleSink>();
  std::shared_ptr<spdlog::logger> logger;

  State() {
    console->set_pattern("[%H:%M:%S.%e] [%l] %v");
    root->SetSinks({console}, ring);
    logger = std::make_shared<spdlog::logger>("velmora", root);
    logger->set_level(spdlog::level::info);
    // Info lines are written in pieces; a warning or an error goes out at once, with every line
    // before it.
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    spdlog::flush_every(std::chrono::seconds(1));
  }
  ~State() { logger->flush(); }
};

State& S() {
  static State state;
  return state;
}

// Installs the redacting logger as spdlog's default before main, so that even a direct spdlog
// call made before the first use of this facade passes the filter.
const bool installed = (S(), true);

}  // namespace

void Init(const std::filesystem::path& dataDir) {
  auto& s = S();
  std::lock_guard lock(s.initMutex);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  std::vector<spdlog::sink_ptr> sinks{s.console};
  try {
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (dataDir / "velmora.log").string(), 5 * 1024 * 1024, 3);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    sinks.push_back(std::move(file));
  } catch (const spdlog::spdlog_ex& e) {
    s.root->SetSinks(sinks, s.ring);
    Warning("Cannot open the log file in {} ({}); logging to the console only.", dataDir.string(),
            e.what());
  }
  s.root->SetSinks(std::move(sinks), s.ring);
  detail::OpenReportFiles(dataDir);
}

void Shutdown() {
  auto& s = S();
  std::lock_guard lock(s.initMutex);
  s.root->SetSinks({s.console}, s.ring);
  s.console->flush();
  detail::CloseReportFiles();
}

void Flush() {
  S().logger->flush();
}

void Info(std::string_view m) {
  S().logger->info("{}", m);
}
void Warning(std::string_view m) {
  S().logger->warn("{}", m);
}
void Error(std::string_view m) {
  S().logger->error("{}", m);
}

void RegisterSecret(std::string_view secret) {
  detail::SecretFilter::Instance().Add(secret);
}
std::string Redact(std::string_view text) {
  return detail::SecretFilter::Instance().Redact(text);
}

std::vector<Line> RecentLines(std::uint64_t since) {
  return S().ring->Since(since);
}

}  // namespace base::log
