// Writes the seed corpus of the wire fuzzer: the sample battle and its parts, every record at its
// defaults, and the JSON texts that the codec's test fixtures decode.
// Usage: wire-seeds OUTDIR [FIXTURE.cpp...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>

#include "SampleBattle.h"
#include "WireTargets.h"
#include "protocol/Json.h"

namespace velmora::fuzz {
namespace {

// Writes each seed as a numbered file in a directory that must already exist; main creates it
// first. The running count is both the next file number and the total reported at the end.
class Corpus {
 public:
  explicit Corpus(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void Add(std::size_t target, unsigned mode, std::string_view json) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%05zu", count_++);
    std::ofstream(dir_ / name, std::ios::binary) << MakeInput(target, mode, json);
  }
  // Stores the text three times, once per write switch setting. For Shape::Map, which is 2, the
  // mode bytes are 2, 6 and 10. The type must name a known record, because RecordTarget answers
  // any other name with kTargetCount.
  void AddRecord(std::string_view type, Shape shape, std::string_view json) {
    for (unsigned switches : {0u, kIgnoreNulls, kIndent}) {
      Add(RecordTarget(type), unsigned(shape) | switches, json);
    }
  }
  std::size_t Count() const { return count_; }

 private:
  std::filesystem::path dir_;
  std::size_t count_ = 0;
};

void AddSampleBattle(Corpus& corpus) {
  Battle battle = sample::MakeBattle();
  corpus.AddRecord("Battle", Shape::Record, Encode(battle));
  corpus.AddRecord("Battle", Shape::Record, Encode(battle, {.ignoreNulls = true}));
  if (battle.firstTeam) {
    for (const auto& [id, fighter] : *battle.firstTeam) {
      corpus.AddRecord("VelmoraCharacter", Shape::Record, EncodeAs(fighter));
      // The same fighter text also seeds the Npc decoder, which gives it an input written from a
      // different record type.
      corpus.AddRecord("Npc", Shape::Record, EncodeAs(fighter));
      if (fighter && fighter->equipmentCharacter) {
        corpus.AddRecord("EquipmentCharacter", Shape::Record,
                         EncodeAs(fighter->equipmentCharacter));
      }
      // The skills are encoded as a whole list, hence the List shape here.
      if (fighter) corpus.AddRecord("Skill", Shape::List, EncodeAs(fighter->CharactersSkill));
    }
  }
  corpus.AddRecord("Item", Shape::Record, EncodeAs(sample::MakeItem(7, ItemType::TWO_HAND)));
}

// Wraps one default-built record in each of the four shapes, with and without nulls. Two
// encodings, four shapes and three switch settings make 24 seeds per type. The list form ends in a
// null element so that an empty pointer is covered too.
template <class R>
void AddDefaults(Corpus& corpus, std::string_view type) {
  for (bool ignoreNulls : {false, true}) {
    std::string json = Encode(R{}, {.ignoreNulls = ignoreNulls});
    corpus.AddRecord(type, Shape::Record, json);
    corpus.AddRecord(type, Shape::List, "[" + json + ",null]");
    corpus.AddRecord(type, Shape::Map, R"({"a":)" + json + "}");
    corpus.AddRecord(type, Shape::MapOfLists, R"({"a":[)" + json + "]}");
  }
}

void AddExtras(Corpus& corpus) {
  corpus.Add(ExtraTarget(Extra::Authorization), 0, R"({"status":0,"message":"token"})");
  corpus.Add(ExtraTarget(Extra::Bool), 0, "True");
  // The smallest 32-bit integer, with spaces on both sides.
  corpus.Add(ExtraTarget(Extra::Int32), 0, " -2147483648 ");
  // This is 2 to the 53rd plus 1, which a double cannot hold, so a detour through floating point
  // would change it.
  corpus.Add(ExtraTarget(Extra::Int64), 0, "9007199254740993");
  corpus.Add(ExtraTarget(Extra::DateTime), 0, "2024-05-01T12:30:00.250+02:00");
  corpus.Add(ExtraTarget(Extra::IntList), 0, "[1,-2,3]");
}

// Raw-string JSON literals that the fixtures decode as a named record type.
void AddFixtureTexts(Corpus& corpus, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // An unreadable fixture is reported and skipped; the seeds from the other sources are still
    // written.
    std::cerr << "wire-seeds: cannot read " << file << "\n";
    return;
  }
  std::string source{std::istreambuf_iterator<char>(in), {}};
  // Captures the call, the record type and the literal's text. The text match is lazy and stops at
  // the first closing parenthesis followed by a quote, so two literals in one file are not merged.
  // Literals with a custom delimiter do not match.
  static const std::regex kCall(
      R"re((Decode|DecodeList|DecodeAs<List<Ptr|DecodeAs<Map<Ptr|DecodeAs<Map<List<Ptr)<(\w+)>+\(\s*R"\(([\s\S]*?)\)")re");
  for (std::sregex_iterator it(source.begin(), source.end(), kCall), end; it != end; ++it) {
    std::string call = (*it)[1], type = (*it)[2], json = (*it)[3];
    // Skips types outside the record list, which have no target byte.
    if (RecordTarget(type) == kTargetCount) continue;
    // Whatever is left, DecodeList or DecodeAs of a List, takes the List shape.
    Shape shape = call == "Decode"                  ? Shape::Record
                  : call == "DecodeAs<Map<Ptr"      ? Shape::Map
                  : call == "DecodeAs<Map<List<Ptr" ? Shape::MapOfLists
                                                    : Shape::List;
    corpus.AddRecord(type, shape, json);
  }
}

}  // namespace
}  // namespace velmora::fuzz

int main(int argc, char** argv) {
  using namespace velmora::fuzz;
  if (argc < 2) {
    std::cerr << "usage: wire-seeds OUTDIR [FIXTURE.cpp...]\n";
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  Corpus corpus(argv[1]);
  AddSampleBattle(corpus);
// The macro passes each type along with its spelled name, which is how RecordTarget finds it.
#define VELMORA_SEED_DEFAULTS(R) AddDefaults<velmora::R>(corpus, #R);
  VELMORA_WIRE_RECORDS(VELMORA_SEED_DEFAULTS)
#undef VELMORA_SEED_DEFAULTS
  AddExtras(corpus);
  for (int i = 2; i < argc; ++i) AddFixtureTexts(corpus, argv[i]);
  std::cout << "wire-seeds: " << corpus.Count() << " seeds in " << argv[1] << "\n";
  return 0;
}
