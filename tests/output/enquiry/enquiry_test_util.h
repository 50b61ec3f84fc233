#pragma once
// Helpers shared by the enquiry's tests.

#include <gtest/gtest.h>

#include <string_view>

#include "output/enquiry/enquiry_layout.h"
#include "platform/values/text.h"

namespace enqtest {

// The place of the column of field `name` (in any case) in the layout; a
// layout without it fails the test and gives the first column.
inline int Col(const tv::EnquiryLayout& l, std::string_view name) {
    for (int i = 0; i < l.size(); ++i)
        if (tv::SameNameIgnoringCase(l.at(i).name, name)) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace enqtest
