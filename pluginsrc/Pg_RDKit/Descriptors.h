// The descriptor calculation command ("Descriptors"), with its own dialog.
// No RDKit types here.
#pragma once

void Pg_DescriptorBatch();
