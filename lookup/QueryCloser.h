#pragma once
// Closes a query when the scope ends, on every path: a lookup's result set lives
// only for the run of the dialog.
#include "platform/db/TQuery.h"

namespace velka::lookup {

class QueryCloser {
public:
    explicit QueryCloser(db::TQuery& query) : m_query(query) {}
    ~QueryCloser()
    {
        try {
            m_query.Close();
        } catch (...) {
            // Closing only releases the cursor; there is nothing left to undo.
        }
    }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    db::TQuery& m_query;
};

} // namespace velka::lookup
