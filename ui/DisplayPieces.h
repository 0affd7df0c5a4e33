#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tombal {

// Text controls lay out a line as a whole, and the ones the windows use wrap a
// long line in time that grows with the square of its length: GTK's text view
// has Pango shape the rest of the line again for every row it wraps, the Win32
// edit control measures the rest of the paragraph for every row. An update's
// name comes from the network and may make one line as long as the version
// list, so the windows hand a long text to the control in pieces of bounded
// length (see their AddText).
//
// A text of up to maxPiece characters is one piece. A longer one is cut, each
// piece holding at most maxPiece characters: after a line feed or a blank if
// one lies in a piece's second half, else before a character that combines
// with nothing before it (Latin, CJK), else anywhere but inside a CR LF or a
// surrogate pair. Joined, the pieces are the text.
std::vector<std::wstring_view> SplitIntoDisplayPieces(std::wstring_view text, std::size_t maxPiece);

}  // namespace tombal
