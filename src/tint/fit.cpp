// SPDX-License-Identifier: GPL-3.0-or-later
#include "tint/fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "tint/oklab.h"

namespace tint {

namespace {

constexpr double kTargetSampleCount = 600.0;
constexpr uint32_t kSampleSeed = 625341585u;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Rgb8 Tinted(const ColourSample& s, const TintValues& values, bool neutral) {
  return neutral ? Rgb8{s.r, s.g, s.b} : TintColour(s.r, s.g, s.b, values);
}

double SquaredDistance(const Oklab& x, const Oklab& y) {
  const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
  return dL * dL + da * da + db * db;
}

// The TINT without offsets, flooring or clamping, as a linear map of the
// input channels: row c gives the weights of red, green, blue in output c.
Mat3 LinearModel(int rotation, int swap) {
  const int absRot = std::abs(rotation - 128);
  const int absSwap = std::abs(swap - 128);
  const double inv = (127 - absRot) / 128.0;
  const double kl = rotation < 128 ? absRot / 128.0 : 0.0;
  const double kr = rotation >= 128 ? absRot / 128.0 : 0.0;
  const double sInv = (127 - absSwap) / 128.0;
  const double sAbs = absSwap / 128.0;
  return {{{sInv * inv + sAbs * kr, sInv * kr + sAbs * kl, sInv * kl + sAbs * inv},
           {kl, inv, kr},
           {sInv * kr + sAbs * inv, sInv * kl + sAbs * kr, sInv * inv + sAbs * kl}}};
}

// Solves m x = rhs by Gaussian elimination with partial pivoting. The callers'
// matrices are regularised, so positive definite and never singular.
Vec3 Solve3(Mat3 m, Vec3 rhs) {
  for (int k = 0; k < 3; ++k) {
    int pivot = k;
    for (int i = k + 1; i < 3; ++i) {
      if (std::fabs(m[i][k]) > std::fabs(m[pivot][k])) pivot = i;
    }
    std::swap(m[k], m[pivot]);
    std::swap(rhs[k], rhs[pivot]);
    for (int i = k + 1; i < 3; ++i) {
      const double f = m[i][k] / m[k][k];
      for (int j = k; j < 3; ++j) m[i][j] -= f * m[k][j];
      rhs[i] -= f * rhs[k];
    }
  }
  Vec3 x{};
  for (int k = 2; k >= 0; --k) {
    double v = rhs[k];
    for (int j = k + 1; j < 3; ++j) v -= m[k][j] * x[j];
    x[k] = v / m[k][k];
  }
  return x;
}

int32_t OffsetValue(double x) {
  if (!std::isfinite(x)) return 128;
  return static_cast<int32_t>(std::clamp(std::floor(x + 0.5) + 128.0, 0.0, 255.0));
}

struct Candidate {
  double score;
  int rotation;
  int swap;
};

// Everything the search keeps for its whole run.
class Search {
 public:
  Search(const std::vector<ColourSample>& samples, const HslAdjust& adjust, const std::function<bool()>& isCancelled)
      : samples(samples), isCancelled(isCancelled) {
    targets.reserve(samples.size());
    targetColours.reserve(samples.size());
    for (const ColourSample& s : samples) {
      const Rgb8 t = AdjustHsl(s.r, s.g, s.b, adjust);
      targetColours.push_back({static_cast<double>(t.r), static_cast<double>(t.g), static_cast<double>(t.b)});
      targets.push_back(SrgbToOklab(t.r, t.g, t.b));
    }
  }

  FitResult Run();

 private:
  // Weighted squared OKLab distance to the targets; stops as soon as the
  // running sum reaches limit, since the caller only wants to know whether it
  // beats limit.
  double Objective(const TintValues& values, double limit) const {
    const bool neutral = values == kNeutralTint;
    double sum = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
      const Rgb8 c = Tinted(samples[k], values, neutral);
      sum += samples[k].weight * SquaredDistance(CachedOklab(c), targets[k]);
      if (sum >= limit) break;
    }
    return sum;
  }

  // The descent meets the same tinted colours again and again; the cube roots
  // of the conversion dominate, so converted colours are remembered (the same
  // doubles the conversion would give, so results do not change).
  const Oklab& CachedOklab(const Rgb8& c) const {
    const uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    CacheSlot& slot = cache[(key * 2654435761u) >> (32 - kCacheBits)];
    if (slot.key != key + 1) {
      slot.key = key + 1;
      slot.lab = SrgbToOklab(c.r, c.g, c.b);
    }
    return slot.lab;
  }

  void ComputeStatistics();
  bool RankPairs(std::vector<Candidate>& ranked) const;
  TintValues StartingValues(const Candidate& candidate) const;
  bool Descend(TintValues& values, double& current) const;

  struct CacheSlot {
    uint32_t key = 0;  // colour + 1; 0 is empty
    Oklab lab;
  };
  static constexpr int kCacheBits = 16;

  const std::vector<ColourSample>& samples;
  const std::function<bool()>& isCancelled;
  mutable std::vector<CacheSlot> cache = std::vector<CacheSlot>(size_t{1} << kCacheBits);
  std::vector<Vec3> targetColours;  // 8-bit units
  std::vector<Oklab> targets;
  Vec3 sourceMean{}, targetMean{};
  Mat3 sourceCov{}, crossCov{};  // crossCov[i][c]: source channel i, target channel c
};

void Search::ComputeStatistics() {
  for (size_t k = 0; k < samples.size(); ++k) {
    const double w = samples[k].weight;
    const Vec3 s{static_cast<double>(samples[k].r), static_cast<double>(samples[k].g),
                 static_cast<double>(samples[k].b)};
    for (int i = 0; i < 3; ++i) {
      sourceMean[i] += w * s[i];
      targetMean[i] += w * targetColours[k][i];
    }
  }
  for (size_t k = 0; k < samples.size(); ++k) {
    const double w = samples[k].weight;
    const Vec3 s{samples[k].r - sourceMean[0], samples[k].g - sourceMean[1], samples[k].b - sourceMean[2]};
    Vec3 t{};
    for (int c = 0; c < 3; ++c) t[c] = targetColours[k][c] - targetMean[c];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        sourceCov[i][j] += w * s[i] * s[j];
        crossCov[i][j] += w * s[i] * t[j];
      }
    }
  }
}

// Scores every (rotation, swap) pair by the error of its linear model with the
// best offsets, in closed form from the two covariance matrices. Returns false
// when cancelled.
bool Search::RankPairs(std::vector<Candidate>& ranked) const {
  ranked.clear();
  ranked.reserve(255 * 128);
  for (int rotation = 1; rotation <= 255; ++rotation) {
    if (isCancelled()) return false;
    for (int swap = 128; swap <= 255; ++swap) {
      const Mat3 a = LinearModel(rotation, swap);
      double e = 0;
      for (int c = 0; c < 3; ++c) {
        double quad = 0, cross = 0;
        for (int i = 0; i < 3; ++i) {
          double row = 0;
          for (int j = 0; j < 3; ++j) row += sourceCov[i][j] * a[c][j];
          quad += a[c][i] * row;
          cross += a[c][i] * crossCov[i][c];
        }
        e += quad - 2.0 * cross;
      }
      ranked.push_back({e, rotation, swap});
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Candidate& x, const Candidate& y) { return x.score < y.score; });
  return true;
}

// The candidate's rotation and swap with the offsets that best map the source
// mean onto the target mean through its linear model (slightly regularised).
TintValues Search::StartingValues(const Candidate& candidate) const {
  const Mat3 a = LinearModel(candidate.rotation, candidate.swap);
  Vec3 residual{};
  for (int c = 0; c < 3; ++c) {
    double mapped = 0;
    for (int j = 0; j < 3; ++j) mapped += a[c][j] * sourceMean[j];
    residual[c] = targetMean[c] - mapped;
  }
  Mat3 normal{};
  Vec3 rhs{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int c = 0; c < 3; ++c) normal[i][j] += a[c][i] * a[c][j];
    }
    normal[i][i] += 0.0001;
    for (int c = 0; c < 3; ++c) rhs[i] += a[c][i] * residual[c];
  }
  const Vec3 x = Solve3(normal, rhs);
  return {OffsetValue(x[0]), OffsetValue(x[1]), OffsetValue(x[2]), candidate.rotation, candidate.swap};
}

// Coordinate descent over the five values with halving steps. Returns false
// when cancelled.
bool Search::Descend(TintValues& values, double& current) const {
  static constexpr int32_t kLowest[5] = {0, 0, 0, 1, 128};
  for (int32_t step : {32, 16, 8, 4, 2, 1}) {
    bool changed = true;
    while (changed) {
      if (isCancelled()) return false;
      changed = false;
      for (int j = 0; j < 5; ++j) {
        // Upwards only when downwards failed: after a move down, up is the
        // value just left, which scored worse.
        for (int32_t delta : {-step, step}) {
          const int32_t moved = values[j] + delta;
          if (moved < kLowest[j] || moved > 255) continue;
          TintValues trial = values;
          trial[j] = moved;
          const double score = Objective(trial, current);
          if (score < current) {
            current = score;
            values = trial;
            changed = true;
            break;
          }
        }
      }
    }
  }
  return true;
}

FitResult Search::Run() {
  const FitResult cancelled{kNeutralTint, true};
  ComputeStatistics();
  std::vector<Candidate> ranked;
  if (!RankPairs(ranked)) return cancelled;

  // Ten well separated pairs: a pair within 8 of a chosen one in both
  // rotation and swap would mostly descend to the same place.
  std::vector<Candidate> chosen;
  for (const Candidate& c : ranked) {
    const bool near = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& o) {
      return std::abs(o.rotation - c.rotation) <= 8 && std::abs(o.swap - c.swap) <= 8;
    });
    if (near) continue;
    chosen.push_back(c);
    if (chosen.size() == 10) break;
  }

  double best = Objective(kNeutralTint, std::numeric_limits<double>::infinity());
  TintValues bestValues = kNeutralTint;
  for (const Candidate& candidate : chosen) {
    if (isCancelled()) return cancelled;
    TintValues values = StartingValues(candidate);
    double current = Objective(values, std::numeric_limits<double>::infinity());
    if (!Descend(values, current)) return cancelled;
    if (current < best) {
      best = current;
      bestValues = values;
    }
  }
  return {bestValues, false};
}

}  // namespace

std::vector<ColourSample> CollectColourSamples(const wxImage& image) {
  std::vector<ColourSample> samples;
  if (!image.IsOk()) return samples;
  const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;

  size_t visible = count;
  if (alpha) visible = count - static_cast<size_t>(std::count(alpha, alpha + count, 0));
  if (visible == 0) return samples;
  const double keep = std::min(kTargetSampleCount / static_cast<double>(visible), 1.0);

  std::unordered_map<uint32_t, size_t> indexOfColour;
  uint32_t state = kSampleSeed;
  double kept = 0;
  size_t firstVisible = count;
  for (size_t i = 0; i < count; ++i) {
    if (alpha && alpha[i] == 0) continue;
    if (firstVisible == count) firstVisible = i;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    if (state / 4294967296.0 >= keep) continue;
    const unsigned char* p = rgb + 3 * i;
    const uint32_t key = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    auto [it, added] = indexOfColour.emplace(key, samples.size());
    if (added) samples.push_back({p[0], p[1], p[2], 0.0});
    samples[it->second].weight += 1.0;
    kept += 1.0;
  }
  if (samples.empty()) {
    const unsigned char* p = rgb + 3 * firstVisible;
    samples.push_back({p[0], p[1], p[2], 1.0});
    return samples;
  }
  for (ColourSample& s : samples) s.weight /= kept;
  return samples;
}

double ColourDifferenceScore(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                             const TintValues& values) {
  const bool neutral = values == kNeutralTint;
  double sum = 0;
  for (const ColourSample& s : samples) {
    const Rgb8 target = AdjustHsl(s.r, s.g, s.b, adjust);
    const Rgb8 tinted = Tinted(s, values, neutral);
    sum += s.weight * std::sqrt(SquaredDistance(SrgbToOklab(tinted.r, tinted.g, tinted.b),
                                                SrgbToOklab(target.r, target.g, target.b)));
  }
  return 100.0 * sum;
}

FitResult FindClosestTint(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                          const std::function<bool()>& isCancelled) {
  if (isCancelled()) return {kNeutralTint, true};
  if (samples.empty() || adjust.IsZero()) return {kNeutralTint, false};
  return Search(samples, adjust, isCancelled).Run();
}

FitResult FindClosestTint(const std::vector<ColourSample>& samples, const HslAdjust& adjust,
                          const std::atomic<bool>* cancel) {
  return FindClosestTint(samples, adjust,
                         std::function<bool()>([cancel] { return cancel && cancel->load(std::memory_order_relaxed); }));
}

}  // namespace tint
