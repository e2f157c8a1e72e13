#pragma once

// The text of a job's Status: made from its state and its last outcome, in
// the interface language of the moment it is asked for.

#include "conversion/batch/job.h"

#include <QString>

QString StatusText(const Job &job);
// The text of an ended job's outcome ("Completed!" with its notes, "Error: ...").
QString OutcomeText(const JobOutcome &outcome);
