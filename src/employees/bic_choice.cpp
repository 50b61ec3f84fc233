#include "employees/bic_choice.h"

#include "platform/values/text.h"

namespace tv {

std::vector<std::string> BicChoiceLines() {
    std::vector<std::string> lines;
    lines.reserve(SepaBankList.size());
    for (const SepaBank& b : SepaBankList)
        lines.push_back(LeftJustify(b.bic, 11) + "\t" + std::string(b.name));
    return lines;
}

std::optional<SepaBank> BicChoiceAt(int line) {
    if (line < 0 || line >= static_cast<int>(SepaBankList.size())) return std::nullopt;
    return SepaBankList[static_cast<std::size_t>(line)];
}

}  // namespace tv
