#pragma once
// The standing deductions of an employee as the "Deductions" page of the
// employee form lays them out: one line per deduction, with its caption
// and the DEDUCTION fields of its columns (amount, description, active,
// the exemptions, the employer's contribution and the two nominal codes).
// A message about one of these boxes names it by its line and column, so
// the captions live here, once, for the form and for the messages.

#include <string_view>

#include "data/table_names.h"

namespace tv {

// One line of the page; an empty field is a column the line lacks.
struct DeductionPageLine {
    std::string_view caption;
    std::string_view amount, desc, active, noTax, noPrsi, noUsc, employer, nominal, employerNominal;
    const char* remembered = nullptr;  // the kind of remembered description
};

inline constexpr std::string_view kNoDeductionField;
inline constexpr DeductionPageLine kDeductionLines[] = {
    {"Medical Ins.", fld::HEALTHINS, fld::HEALTHDESC, fld::HEALTHACT, fld::HLTHNOTAX,
     fld::HLTHNORSI, kNoDeductionField, fld::HLTHERCONT, fld::NOMHLTH, kNoDeductionField, "H"},
    {"Other 1", fld::DEDUCT1, fld::DED1DESC, fld::D1ACTIVE, fld::D1NOTAX, fld::D1NORSI,
     fld::D1NOLEVY, fld::D1ERCONT, fld::NOMEE1, fld::NOMER1, "O"},
    {"Other 2", fld::DEDUCT2, fld::DED2DESC, fld::D2ACTIVE, fld::D2NOTAX, fld::D2NORSI,
     fld::D2NOLEVY, fld::D2ERCONT, fld::NOMEE2, fld::NOMER2, "O"},
    {"Other 3", fld::DEDUCT3, fld::DED3DESC, fld::D3ACTIVE, fld::D3NOTAX, fld::D3NORSI,
     fld::D3NOLEVY, fld::D3ERCONT, fld::NOMEE3, fld::NOMER3, "O"},
    {"Pension", fld::PENSION, fld::PENDESC, fld::PENACTIVE, fld::PENNOTAX, kNoDeductionField,
     kNoDeductionField, fld::ERPENCONT, fld::NOMPEN, fld::NOMPENER, "P"},
    {"RAC", fld::RAC_AMT, fld::RAC_DESC, fld::RAC_ACTIV, fld::RAC_NOTAX, kNoDeductionField,
     kNoDeductionField, kNoDeductionField, fld::NOMRAC, kNoDeductionField, "R"},
    {"ASC", fld::PRD_AMT, fld::PRD_DESC, fld::PRDACTIVE, kNoDeductionField, kNoDeductionField,
     kNoDeductionField, kNoDeductionField, fld::NOM_PRD, kNoDeductionField},
};

// The caption of the PRSA line, whose amounts are set on the PRSA page.
inline constexpr std::string_view kPrsaDeductionCaption = "PRSA";

}  // namespace tv
