#pragma once

#include <QDateTime>

class HistoryStore;

// Five weeks of a customer's use before now, for the history screen's tests and pictures:
// most days one or two sessions of a voucher or of the member account, a day off now and
// then, the four ways a session ends, and each session's five-minute slots.
void fillMadeHistory(HistoryStore& store, const QDateTime& now);
