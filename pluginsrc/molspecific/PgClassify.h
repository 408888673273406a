// The classification commands of the plug-in: k-means++ on the fingerprints
// ("Classification (Kmean)"), on chosen properties with or without them
// ("Classify Properties (Kmean)"), and the self-organising map
// ("Classification (SOM)").  Each writes its result as object properties
// and regroups by it.
#pragma once

class QWidget;

void Pg_KmeanFinger();
void Pg_KmeanPropDialog(QWidget* parent);
void Pg_SomClassify();
// Status-bar progress of the map training and of the fingerprint rows:
// "sample:%d radius:%d", then pending events except user input.
void Pg_ProgressText(int sample, int radius);
