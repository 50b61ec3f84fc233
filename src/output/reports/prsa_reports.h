#pragma once
// The PRSA reports over the contributions recorded per payment
// (PRSAINFO): the employee PRSA statement (a page per employee with every
// contribution of the year), the provider statement (per provider, its
// employees with their contributions in detail, or one line each in
// summary) and the PRSA summary (one line per employee with totals).
//
// An employee belongs when the standing PRSA deduction is active or when
// the year holds contributions of theirs: a PRSA stopped part-way through
// the year still gets its statement.  A contribution is reported under
// the provider it was paid to (its own PROVID), so money paid to an
// earlier provider never appears under the new one.
//
// Everything is read through cursors of the reports' own.

#include <QString>
#include <string_view>
#include <vector>

#include "output/report/banded_report.h"
#include "platform/values/date.h"
#include "platform/values/money.h"
#include "platform/xbase/xbase.h"

namespace tv {

struct PrsaContribution {
    Date date;
    int week = 0;
    QString scheme, providerId;
    Money ee, er, annualEarnings, percent, pension, rac, allowed;
};

struct PrsaStatementEmployee {
    int empNo = 0;
    QString firstName, lastName, ppsn, scheme, providerId, providerName, certificate;
    std::vector<PrsaContribution> contributions;  // in table order
};

struct PrsaProvider {
    QString id, name, contact;
    bool ticked = false;  // contributions were paid to it, or an employee has it now
};

struct PrsaCompany {
    QString name, regNo;
};

// The employees that belong (see above), in employee-number order; with
// `only`, just those listed (numbers that do not belong are skipped).
std::vector<PrsaStatementEmployee> LoadPrsaEmployees(xbase::Database& db,
                                                     const std::vector<int>* only = nullptr);
std::vector<PrsaProvider> LoadPrsaProviders(xbase::Database& db);
PrsaCompany LoadPrsaCompany(xbase::Database& db);

// "No Certificate" and the three PRSA certificate names for 0 to 3 (a
// blank counts as 0).
QString PrsaCertificateName(const QString& code);

enum PrsaColumn {
    kPrKey = 0,  // group key: employee (statement) or provider (provider report)
    kPrSubKey,   // provider report: the employee
    kPrName,
    kPrEmpNo,
    kPrPpsn,
    kPrProvider,
    kPrCertificate,
    kPrDate,
    kPrWeek,
    kPrEe,
    kPrEr,
    kPrTotal,
    kPrScheme,
    kPrAnnual,
    kPrPension,
    kPrRac,
    kPrAllowed,
    kPrPercent,
    kPrUnused,
    kPrNotExempt,
    kPrProviderName,
    kPrHasLine,
    kPrColumns
};

std::vector<Row> BuildPrsaStatementRows(const std::vector<PrsaStatementEmployee>& employees);
BandedReportDef PrsaStatementReportDef(const PrsaCompany& company, Date printed);

// Mode 'D' (detailed) or 'S' (summary), for the listed provider IDs that
// exist, in list order.
std::vector<Row> BuildProviderStatementRows(const std::vector<PrsaStatementEmployee>& employees,
                                            const std::vector<PrsaProvider>& providers,
                                            const std::vector<QString>& ids, char mode);
BandedReportDef ProviderStatementReportDef(const PrsaCompany& company, Date printed, char mode);
// The preview's title, which names the file a save proposes: each mode
// its own, so that saving both keeps both.  The printed heading is the
// same for both.
std::string_view ProviderStatementTitle(char mode);

std::vector<Row> BuildPrsaSummaryRows(const std::vector<PrsaStatementEmployee>& employees);
BandedReportDef PrsaSummaryReportDef(const PrsaCompany& company, Date printed);

}  // namespace tv
