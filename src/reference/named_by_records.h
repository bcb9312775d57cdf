#pragma once

#include <QString>

#include <functional>

class Connection;

// Reference rows that production records name stay: their records would otherwise
// drop out of the journal, the reports and the time sheet. The server refuses such a
// deletion itself; the lists say so first, in their own words.
namespace named_by_records {

enum class Reference { Worker, OperationType, Operation };

// Whether a record names the row: a worker by the person's id or number, an
// operation type through one of its operations, an operation directly. Throws DbError.
bool isNamed(Connection& db, Reference reference, int id);

// "Работник используется в записях, удаление невозможно!" and the like.
QString refusal(Reference reference);

// Runs `deletion` unless records name the row; then, or when the server refuses the
// deletion because a record naming the row came in meanwhile, shows the refusal and
// returns false. Other failures throw DbError.
bool deleteUnlessNamed(Connection& db, Reference reference, int id, const std::function<void()>& deletion);

}  // namespace named_by_records
