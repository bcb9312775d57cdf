/*
 * Keeps the one shared set, built empty on first call.
 */
#include "journal/journal_openers.h"

JournalOpeners& journalOpeners() {
    static JournalOpeners openers;
    return openers;
}
