#pragma once
// The company session of a test program.  The program itself has one
// session, created by its composition root and handed to every command; a
// test program likewise shares one, so that a fixture can point it at a
// company folder and the code under test is handed the same session.

#include "data/company_session.h"

namespace tvtest {

inline tv::CompanySession& Session() {
    static tv::CompanySession session;
    return session;
}

}  // namespace tvtest
