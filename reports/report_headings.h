// The report's Japanese texts as their Shift_JIS (code page 932) bytes.
#pragma once

namespace reports {

// 波長 (wavelength)
constexpr const char* kWavelength = "\x94\x67\x92\xB7";

// （中心光束の軌跡） (path of the central bundle), after "波長%d"
constexpr const char* kCentralBundleSuffix = "\x81\x69\x92\x86\x90\x53\x8C\xF5\x91\xA9\x82\xCC\x8B\x4F\x90\xD5\x81\x6A";

// （スポットダイアグラム） (spot diagram), after "波長%d"
constexpr const char* kSpotDiagramSuffix =
    "\x81\x69\x83\x58\x83\x7C\x83\x62\x83\x67\x83\x5F\x83\x43\x83\x41\x83\x4F\x83\x89\x83\x80\x81\x6A";

// 次 (order), after the coefficient's power in job 4
constexpr const char* kOrder = "\x8E\x9F";

// N次元Gauss-Newton法によるレンズ (N-dimensional Gauss-Newton lens ...)
#define LENS_SJIS_GAUSS_NEWTON_LENS \
  "N\x8E\x9F\x8C\xB3Gauss-Newton\x96\x40\x82\xC9\x82\xE6\x82\xE9\x83\x8C\x83\x93\x83\x59"
// 最適化計算結果 (optimisation results)
#define LENS_SJIS_RESULTS "\x8D\xC5\x93\x4B\x89\xBB\x8C\x76\x8E\x5A\x8C\x8B\x89\xCA"
// 曲率 (curvature)
#define LENS_SJIS_CURVATURE "\x8B\xC8\x97\xA6"

// N次元Gauss-Newton法によるレンズ曲率(1/R)最適化計算結果
constexpr const char* kCurvatureJobHeading = LENS_SJIS_GAUSS_NEWTON_LENS LENS_SJIS_CURVATURE "(1/R)" LENS_SJIS_RESULTS;

// N次元Gauss-Newton法によるレンズ間隔(D)最適化計算結果  (間隔: spacing)
constexpr const char* kSpacingJobHeading = LENS_SJIS_GAUSS_NEWTON_LENS
    "\x8A\xD4\x8A\x75"
    "(D)" LENS_SJIS_RESULTS;

// N次元Gauss-Newton法によるレンズ曲率(1/R)+1軸間距離最適化計算結果  (軸間距離: axial distance)
constexpr const char* kOneSpacingSearchHeading = LENS_SJIS_GAUSS_NEWTON_LENS LENS_SJIS_CURVATURE
    "(1/R)+1"
    "\x8E\xB2\x8A\xD4\x8B\x97\x97\xA3" LENS_SJIS_RESULTS;

// N次元Gauss-Newton法によるレンズ曲率(1/R)+2軸間距離最適化計算結果
constexpr const char* kTwoSpacingSearchHeading = LENS_SJIS_GAUSS_NEWTON_LENS LENS_SJIS_CURVATURE
    "(1/R)+2"
    "\x8E\xB2\x8A\xD4\x8B\x97\x97\xA3" LENS_SJIS_RESULTS;

}  // namespace reports
