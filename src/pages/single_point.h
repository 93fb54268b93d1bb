#pragma once
// The six single-point pages: one typed point, every stage's result shown. The page controls and
// their handlers are members of TForm1 (app/Unit1.h); this file holds the sample texts the radio
// groups write.

namespace kestrome {

// The sample point the input-format groups write: TM2 easting and northing, or lon/lat.
inline constexpr const char* kSampleEasting = "249158.6432479";
inline constexpr const char* kSampleNorthing = "2544489.3730125";
inline constexpr const char* kSampleLongitude = "120.99179254697";
inline constexpr const char* kSampleLatitude = "23.001782952164";

}  // namespace kestrome

class TForm1;

namespace kestrome {

// Enter in an input edit converts as the page's button does; every edit uses a bold face in
// which the widest number fits; an output edit's tooltip is its whole text.
void AddSinglePointHabits(TForm1& form);

}  // namespace kestrome
