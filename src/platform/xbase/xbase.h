#pragma once
// The xBase table engine: FoxPro 2.x tables for the company data.
//
// Files.  A table NAME is NAME.DBF (FoxPro 2.x records: type byte 0x03, or
// 0xF5 when it has memo fields; deleted flag; end marker 0x1A; code page
// mark for Windows-1252), NAME.FPT (FoxPro memo blocks, 64-byte blocks for
// new files) and NAME.CDX, the FoxPro compact compound index: one B-tree
// per tag, read page by page as cursors need them and kept current on
// every write (cdx_index.h).  The .DBF header announces the .CDX exactly
// when it exists.  An index file that is missing, unreadable (an earlier
// build's list of tag definitions included), stale, or whose tags differ
// from the Database's tag catalogue is written anew from the records when
// the table opens.  Names are matched ignoring case; new files are created
// in upper case.
//
// Objects.
//   Database  one folder (a company): open / create / describe / drop
//             tables by name, engine settings (exclusive by default,
//             deleted records hidden, 5 lock attempts 100 ms apart),
//             transactions and journal recovery.            database.h
//   Table     one open file, shared by all cursors and databases of the
//             process: fields, tags, reindex, pack, zap.    table.h
//   Cursor    one user's view: tag order, scope, filter, deleted records,
//             seek, navigation, field reads and writes, record locks.
//                                                           cursor.h
//   Expression  key and filter expressions.                 expression.h
//
// Typical use:
//   tv::xbase::Database db(companyFolder);
//   auto pay = db.cursor("PAYMENT");
//   pay.setTag("Tag5");
//   pay.setScope(key5, key5 + "99");          // STR(EMPNO,5)+...
//   for (bool ok = pay.first(); ok && !pay.eof(); ok = pay.next()) { ... }
//
//   auto tx = db.beginTransaction();           // one pay sheet
//   ... appends and edits on several tables ...
//   tx.commit();                               // all or nothing
//
// Locking.  Tables are opened exclusively by default: a second process
// gets XbaseError(Locked).  Shared opens lock records for edits (edit()
// throws Locked with kRecordLockedMessage when another user holds one).
//
// Durability.  Outside a transaction a post writes the record, then the
// header's count, so a crash never shows a half-appended record; on open a
// count beyond the complete records is corrected.  The index file is
// marked before such writes and unmarked when the table is flushed: an
// index found marked at open is written anew.  Inside a transaction
// nothing reaches the files until commit, which goes through a journal in
// the folder (kJournalFileName) covering records, memos and index pages
// alike: Database recovers it when the folder is next opened.
//
// Errors are XbaseError with an ErrorCode and a message fit for the user.
// Every call runs on the calling thread; the engine is not thread-safe.

#include "platform/xbase/cursor.h"
#include "platform/xbase/database.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/table.h"
#include "platform/xbase/xbase_types.h"
