// The shared state a test may leave behind, put back after every test.
#pragma once

// Notes the start-up values of the records and texts reset puts back.
void TestGlobalsKeepStart();
// Closes the journal, removes the undo stacks, the groups and the object
// table, forgets the stub results and the scripted answers, and gives the
// options, camera, colouring, filters, tags and grouping names their
// start-up values.
void TestGlobalsReset();
