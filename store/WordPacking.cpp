/*
 * Packs 32-bit words as a few starting words plus coded prediction errors, and rebuilds them
 * exactly. PackWords costs each candidate predictor over the whole recording, keeps the cheapest
 * and writes it out; UnpackWords reads the same layout in the same order, predicting each word
 * from those already rebuilt. Floating point serves only to find candidates: Prediction and the
 * zigzag pair are integer arithmetic shared by both directions, so a change to their rounding, to
 * the partition length or to the bit order would make bytes already stored read back wrongly or
 * not at all.
 */
#include "store/WordPacking.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace store {
namespace {

constexpr std::size_t CountBytes = sizeof(std::uint32_t);
constexpr std::size_t HeaderBytes = CountBytes + 2;  // the count, the order, the shift
constexpr std::size_t CoefficientBytes = sizeof(std::int16_t);
// Far more words than a recording holds (8201 at most): a count beyond it is damage, and is not
// allocated.
constexpr std::uint32_t MostWords = 1u << 20;
constexpr std::size_t PartitionWords = 256;
// Six bits hold 0 to 63, which covers MostRiceParameter; UnpackWords refuses 54 to 63.
constexpr int RiceParameterBits = 6;
// A residual is below 2^52 (32 coefficients below 2^14 times words below 2^31), its zigzag code
// below 2^53: a parameter beyond this one never gives fewer bits.
constexpr int MostRiceParameter = 53;
// A quotient the encoder never writes (its parameter would have been larger), and the bound of
// a residual's code that keeps the decoder's arithmetic within 64 bits.
constexpr std::uint64_t MostQuotient = std::uint64_t{1} << 24;
constexpr std::uint64_t MostZigzag = std::uint64_t{1} << 60;
constexpr int WordBits = 32;
constexpr int MostShift = 15;
// The autocorrelation's orders tried: every fourth, which on the simulator's recordings costs
// 0.03 % more bytes than every order would, in half the time.
constexpr std::size_t TriedOrderStep = 4;
// 16383 for 14 bits, so a rounded coefficient of either sign fits the int16_t it is stored in.
constexpr double MostCoefficient = (1 << PredictorPrecisionBits) - 1;

struct Predictor {
  int shift = 0;
  // Of the word before, the one before it, ...
  std::vector<std::int16_t> coefficients;
};

// FLAC's fixed predictors: the polynomial through the `order` words before.
const std::array<std::vector<std::int16_t>, 4> FixedCoefficients = {
    {{1}, {2, -1}, {3, -3, 1}, {4, -6, 4, -1}}};

// Needs at least as many words before `at` as there are coefficients. With {2, -1} and the words
// 10, 13 it gives 2 * 13 - 10 = 16. The right shift rounds towards minus infinity (-3 >> 1 is -2);
// what matters is that packing and unpacking round alike.
std::int64_t Prediction(const Predictor& predictor, const std::int32_t* words, std::size_t at) {
  std::int64_t sum = 0;
  for (std::size_t j = 0; j < predictor.coefficients.size(); ++j) {
    sum += std::int64_t{predictor.coefficients[j]} * words[at - 1 - j];
  }
  return sum >> predictor.shift;
}

// Folds the sign into the lowest bit so that small errors of either sign get small codes: 0, -1,
// 1, -2 become 0, 1, 2, 3. The arithmetic shift by 63 gives all ones for a negative value and
// flips the doubled bits.
std::uint64_t Zigzag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Undoes Zigzag: 5 gives 2 with its bits flipped, which is -3; 4 gives 2.
std::int64_t Unzigzag(std::uint64_t code) {
  return static_cast<std::int64_t>(code >> 1) ^ -static_cast<std::int64_t>(code & 1);
}

// The first `order` words get no code, since they have too few words before them. Partitions are
// therefore counted from the first residual, not from the first word.
std::vector<std::uint64_t> Residuals(const std::vector<std::int32_t>& words,
                                     const Predictor& predictor) {
  std::vector<std::uint64_t> codes;
  codes.reserve(words.size());
  for (std::size_t at = predictor.coefficients.size(); at < words.size(); ++at) {
    codes.push_back(Zigzag(words[at] - Prediction(predictor, words.data(), at)));
  }
  return codes;
}

// Each partition's Rice parameter of fewest bits, and the bits of all partitions.
struct RiceCoding {
  std::vector<int> parameters;
  std::uint64_t bits = 0;
};

// Counts the 6 parameter bits, then for each code its quotient in 0 bits, the closing 1 and k low
// bits. A code of 13 with k = 2 costs 3 + 1 + 2 = 6 bits. It must agree with what PackWords
// writes, or the choice of predictor is made on wrong sizes.
std::uint64_t RiceBits(const std::vector<std::uint64_t>& codes, std::size_t first, std::size_t last,
                       int k) {
  std::uint64_t bits = RiceParameterBits;
  for (std::size_t i = first; i < last; ++i) bits += (codes[i] >> k) + 1 + k;
  return bits;
}

RiceCoding BestRiceCoding(const std::vector<std::uint64_t>& codes) {
  RiceCoding coding;
  for (std::size_t first = 0; first < codes.size(); first += PartitionWords) {
    const std::size_t last = std::min(codes.size(), first + PartitionWords);
    // A partition's bits are convex in the parameter: from the one its mean suggests, step
    // towards fewer bits while there are.
    std::uint64_t sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += codes[i];
    const std::uint64_t mean = sum / (last - first);
    // The start is the mean's base-2 logarithm rounded down: a mean of 100 is 7 bits wide and
    // starts at 6. A mean of 0 is taken apart because its width less 1 would be -1.
    int best =
        std::min(MostRiceParameter, mean == 0 ? 0 : static_cast<int>(std::bit_width(mean)) - 1);
    std::uint64_t leastBits = RiceBits(codes, first, last, best);
    // If stepping down helped, the upward pass starts by retrying the parameter just left, finds
    // no fewer bits and stops at once.
    for (const int direction : {-1, 1}) {
      for (int k = best + direction; k >= 0 && k <= MostRiceParameter; k += direction) {
        const std::uint64_t bits = RiceBits(codes, first, last, k);
        if (bits >= leastBits) break;
        leastBits = bits;
        best = k;
      }
    }
    coding.parameters.push_back(best);
    coding.bits += leastBits;
  }
  return coding;
}

// The autocorrelation's predictors of orders 1 to MostPredictorOrder (fewer for a short or
// constant recording), by Levinson-Durbin on the words less their mean, rounded to integers. The
// words are Hann-windowed first: without it the recording's abrupt ends bias the
// autocorrelation, and a tone's predictor misses its harmonics (a fifth more bytes).
std::vector<Predictor> AutocorrelationPredictors(const std::vector<std::int32_t>& words) {
  const std::size_t most = std::min<std::size_t>(MostPredictorOrder, words.size() / 2);
  if (most == 0) return {};
  double mean = 0.0;
  for (const std::int32_t word : words) mean += word;
  mean /= static_cast<double>(words.size());
  std::vector<double> centred;
  const double count = static_cast<double>(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / count);
    centred.push_back((words[i] - mean) * hann);
  }
  std::vector<double> r(most + 1, 0.0);
  for (std::size_t lag = 0; lag <= most; ++lag) {
    for (std::size_t i = lag; i < centred.size(); ++i) r[lag] += centred[i] * centred[i - lag];
  }
  std::vector<Predictor> predictors;
  std::vector<double> a;
  double error = r[0];
  // `error` is what the predictor of the order before leaves of the signal's energy. Testing it
  // here keeps the division below from a zero, as for a constant recording, where r[0] is 0.
  for (std::size_t order = 1; order <= most && error > 0.0; ++order) {
    // One Levinson-Durbin step: what the previous coefficients fail to explain at this lag,
    // divided by the error, becomes the new last coefficient and corrects the earlier ones. With r
    // = {4, 2}, order 1 gives a reflection of 0.5, a = {0.5} and an error of 4 * (1 - 0.25) = 3.
    double acc = r[order];
    for (std::size_t j = 0; j + 1 < order; ++j) acc -= a[j] * r[order - 1 - j];
    const double reflection = acc / error;
    std::vector<double> next(order);
    for (std::size_t j = 0; j + 1 < order; ++j) next[j] = a[j] - reflection * a[order - 2 - j];
    next[order - 1] = reflection;
    a = std::move(next);
    error *= 1.0 - reflection * reflection;
    double largest = 0.0;
    for (const double c : a) largest = std::max(largest, std::abs(c));
    // Skipped only after `a` and `error` are updated, because each order is built from the one
    // before. A coefficient above MostCoefficient would not fit even with a shift of 0.
    if (order % TriedOrderStep != 0 || !std::isfinite(largest) || largest > MostCoefficient)
      continue;
    Predictor predictor;
    predictor.shift = MostShift;
    // Takes the largest shift that keeps the largest coefficient in range, for the finest
    // rounding: 1.9 becomes about 31130 at shift 14, too large, and 15565 at shift 13, which is
    // kept.
    while (predictor.shift > 0 && std::ldexp(largest, predictor.shift) > MostCoefficient)
      --predictor.shift;
    for (const double c : a) {
      predictor.coefficients.push_back(
          static_cast<std::int16_t>(std::lround(std::ldexp(c, predictor.shift))));
    }
    predictors.push_back(std::move(predictor));
  }
  return predictors;
}

// Appends bits to a vector that must end on a whole byte when the writer is made, because used_
// starts at 0. Each new byte starts as 0, so the unused end of the last one is already the padding
// AtPaddedEnd expects.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // Writes the lowest `bits` bits, highest first, and ignores those above; PackWords relies on
  // this to pass a whole code for its k low bits. With 0 bits nothing is written.
  void Put(std::uint64_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) PutBit((value >> bit) & 1);
  }
  void PutUnary(std::uint64_t quotient) {
    for (std::uint64_t i = 0; i < quotient; ++i) PutBit(0);
    PutBit(1);
  }

 private:
  void PutBit(std::uint64_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    if (bit != 0) bytes_.back() |= static_cast<std::uint8_t>(1u << (CHAR_BIT - 1 - used_));
    used_ = (used_ + 1) % CHAR_BIT;
  }
  std::vector<std::uint8_t>& bytes_;
  int used_ = 0;
};

// Reads from byte `from` on, holding its position in bits from the start of the vector. Reading
// past the end gives an empty result instead of a value.
class BitReader {
 public:
  BitReader(const std::vector<std::uint8_t>& bytes, std::size_t from)
      : bytes_(bytes), at_(from * CHAR_BIT) {}
  std::optional<std::uint64_t> Get(int bits) {
    std::uint64_t value = 0;
    for (int i = 0; i < bits; ++i) {
      const std::optional<int> bit = Bit();
      if (!bit) return std::nullopt;
      value = (value << 1) | static_cast<std::uint64_t>(*bit);
    }
    return value;
  }
  // The bound ends a long run of 0 bits in damaged data after MostQuotient + 1 of them.
  std::optional<std::uint64_t> GetUnary() {
    for (std::uint64_t quotient = 0; quotient <= MostQuotient; ++quotient) {
      const std::optional<int> bit = Bit();
      if (!bit) return std::nullopt;
      if (*bit == 1) return quotient;
    }
    return std::nullopt;
  }
  // The bits left in the last byte are 0, and no byte follows it.
  bool AtPaddedEnd() {
    // Rounds the position up to whole bytes: after 83 bits the packing must be 11 bytes long.
    if ((at_ + CHAR_BIT - 1) / CHAR_BIT != bytes_.size()) return false;
    while (at_ % CHAR_BIT != 0) {
      if (Bit() != 0) return false;
    }
    return true;
  }

 private:
  std::optional<int> Bit() {
    if (at_ >= bytes_.size() * CHAR_BIT) return std::nullopt;
    const int bit = (bytes_[at_ / CHAR_BIT] >> (CHAR_BIT - 1 - at_ % CHAR_BIT)) & 1;
    ++at_;
    return bit;
  }
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
};

}  // namespace

Blob PackWords(const std::vector<std::int32_t>& words) {
  // The predictor without coefficients predicts 0 and suits a recording of whatever length, so
  // `best` is set even when there are no words.
  std::vector<Predictor> candidates = {Predictor{}};
  for (const std::vector<std::int16_t>& coefficients : FixedCoefficients)
    candidates.push_back({0, coefficients});
  for (Predictor& predictor : AutocorrelationPredictors(words))
    candidates.push_back(std::move(predictor));
  const Predictor* best = nullptr;
  RiceCoding bestCoding;
  std::uint64_t leastBits = std::numeric_limits<std::uint64_t>::max();
  for (const Predictor& predictor : candidates) {
    const std::size_t order = predictor.coefficients.size();
    if (order > words.size()) continue;
    RiceCoding coding = BestRiceCoding(Residuals(words, predictor));
    // Leaves out the header, which costs the same for each candidate. An order 2 predictor adds 2
    // * 16 bits of coefficients and 2 * 32 of starting words to its residuals' bits.
    const std::uint64_t bits = CHAR_BIT * CoefficientBytes * order + WordBits * order + coding.bits;
    // On a tie the earlier candidate stays, so the order of the list decides which bytes are
    // written.
    if (bits < leastBits) {
      leastBits = bits;
      // Points into `candidates`, which must not grow or move from here until the packing is
      // written.
      best = &predictor;
      bestCoding = std::move(coding);
    }
  }
  Blob packed;
  std::vector<std::uint8_t>& bytes = packed.bytes;
  const std::size_t count = words.size();
  // Lowest byte first: 8201 words give the bytes 9, 32, 0, 0.
  for (std::size_t i = 0; i < CountBytes; ++i)
    bytes.push_back(static_cast<std::uint8_t>(count >> (i * CHAR_BIT)));
  const std::size_t order = best->coefficients.size();
  bytes.push_back(static_cast<std::uint8_t>(order));
  bytes.push_back(static_cast<std::uint8_t>(best->shift));
  for (const std::int16_t coefficient : best->coefficients) {
    const auto bits = static_cast<std::uint16_t>(coefficient);
    bytes.push_back(static_cast<std::uint8_t>(bits));
    bytes.push_back(static_cast<std::uint8_t>(bits >> CHAR_BIT));
  }
  // Made only after the last whole byte of the header and coefficients, since it does not look for
  // a partly filled one.
  BitWriter writer(bytes);
  for (std::size_t i = 0; i < order; ++i)
    writer.Put(static_cast<std::uint32_t>(words[i]), WordBits);
  const std::vector<std::uint64_t> codes = Residuals(words, *best);
  for (std::size_t first = 0; first < codes.size(); first += PartitionWords) {
    const int k = bestCoding.parameters[first / PartitionWords];
    writer.Put(static_cast<std::uint64_t>(k), RiceParameterBits);
    for (std::size_t i = first; i < std::min(codes.size(), first + PartitionWords); ++i) {
      writer.PutUnary(codes[i] >> k);
      writer.Put(codes[i], k);
    }
  }
  return packed;
}

std::optional<std::vector<std::int32_t>> UnpackWords(const Blob& packed) {
  const std::vector<std::uint8_t>& bytes = packed.bytes;
  if (bytes.size() < HeaderBytes) return std::nullopt;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < CountBytes; ++i)
    count |= static_cast<std::uint32_t>(bytes[i]) << (i * CHAR_BIT);
  const std::size_t order = bytes[CountBytes];
  Predictor predictor;
  predictor.shift = bytes[CountBytes + 1];
  // These checks come before the reserve and the coefficient loop, so a damaged count or order
  // neither allocates much nor reads past the bytes. An order above the count would ask for more
  // starting words than there are.
  if (count > MostWords || order > MostPredictorOrder || order > count ||
      predictor.shift > MostShift || bytes.size() < HeaderBytes + CoefficientBytes * order) {
    return std::nullopt;
  }
  for (std::size_t j = 0; j < order; ++j) {
    const std::size_t at = HeaderBytes + CoefficientBytes * j;
    predictor.coefficients.push_back(static_cast<std::int16_t>(
        static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << CHAR_BIT))));
  }
  BitReader reader(bytes, HeaderBytes + CoefficientBytes * order);
  std::vector<std::int32_t> words;
  words.reserve(count);
  for (std::size_t i = 0; i < order; ++i) {
    const std::optional<std::uint64_t> word = reader.Get(WordBits);
    if (!word) return std::nullopt;
    words.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(*word)));
  }
  while (words.size() < count) {
    const std::optional<std::uint64_t> k = reader.Get(RiceParameterBits);
    if (!k || *k > MostRiceParameter) return std::nullopt;
    const std::size_t partitionEnd = std::min<std::size_t>(count, words.size() + PartitionWords);
    while (words.size() < partitionEnd) {
      const std::optional<std::uint64_t> quotient = reader.GetUnary();
      // With k = 0 the low part is a present 0, not an empty result, so `low` is empty only when
      // the bits ran out or the quotient was refused.
      const std::optional<std::uint64_t> low =
          quotient ? reader.Get(static_cast<int>(*k)) : std::nullopt;
      // Tested before the shift below, which could otherwise lose high bits: with k = 53 the
      // quotient may be at most 128.
      if (!low || *quotient > (MostZigzag >> *k)) return std::nullopt;
      const std::uint64_t code = (*quotient << *k) | *low;
      // The words rebuilt so far are what Prediction reads, so each must be appended before the
      // next is decoded.
      const std::int64_t word = Unzigzag(code) + Prediction(predictor, words.data(), words.size());
      // Damaged residuals can decode to a sum outside 32 bits; it is refused here because the cast
      // would wrap it into a plausible word.
      if (word < std::numeric_limits<std::int32_t>::min() ||
          word > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      words.push_back(static_cast<std::int32_t>(word));
    }
  }
  if (!reader.AtPaddedEnd()) return std::nullopt;
  return words;
}

}  // namespace store
