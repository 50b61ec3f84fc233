#include "employees/tax_card_lines.h"

#include "data/table_names.h"
#include "data/tag_keys.h"
#include "platform/xbase/cursor.h"

namespace tv {

namespace {

std::string CellText(const xbase::Cursor& c, std::string_view field) {
    if (field == fld::PayNdx) return std::string(c.getString(fld::PayNdx) == "01" ? "P" : "S");
    if (field.empty()) return {};
    if (field == fld::PAYDATE || field == fld::FINISHDATE) return c.getDate(field).toDmy();
    return c.getString(field);
}

}  // namespace

std::vector<TaxCardLine> ReadTaxCardLines(xbase::Database& db, int empNo) {
    std::vector<TaxCardLine> lines;
    xbase::Cursor c = db.cursor(tbl::Payment);
    if (!SeekBy(c, key::PaymentByEmployee(empNo))) return lines;
    for (; !c.eof() && c.getInt(fld::EMPNO) == empNo; c.next()) {
        TaxCardLine line;
        for (std::size_t col = 0; col < kTaxCardColumns.size(); ++col)
            line.texts[col] = CellText(c, kTaxCardColumns[col]);
        line.totalPrsi = c.getMoney(fld::EE_RSI) + c.getMoney(fld::ER_RSI);
        line.weekNo = c.getInt(fld::WEEKNO);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tv
