#pragma once
// Captions, formats and widths of grid columns by field name.

#include <array>
#include <string_view>

namespace tv {

// Captions of grid columns by field name.  "~" in a caption is a line
// break in the column title; an empty format means none, width 0 means
// the grid's default width.
struct EnquiryFieldCaption {
    std::string_view field;
    std::string_view caption;
    std::string_view format;
    int width;
};
extern const std::array<EnquiryFieldCaption, 88> EnquiryFieldCaptions;
// The row for a field name, matched without regard to case (xBase field
// names are case-insensitive); nullptr when the field has no row.
const EnquiryFieldCaption* FindEnquiryFieldCaption(std::string_view field);

}  // namespace tv
