// Simple case folding of code points, the one lower-casing of searched text:
// ASCII, Latin-1 and Latin Extended-A pairs, Greek and Cyrillic capitals map to
// their small letters; everything else is kept. Any thread.
#pragma once

namespace Engine {

char32_t FoldCase(char32_t c);

}  // namespace Engine
