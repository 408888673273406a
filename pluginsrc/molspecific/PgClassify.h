// The classification commands of the plug-in: k-means++ on the fingerprints
// ("Classification (Kmean)"), on chosen properties with or without them
// ("Classify Properties (Kmean)"), and the self-organising map
// ("Classification (SOM)").  Each writes its result as object properties
// and regroups by it; without fingerprints ready each does nothing.  Feature
// rows belong to objects through FingerprintFeatures's indices: an object
// without a fingerprint gets zero fingerprint columns (property k-means) or
// no result (the map).
#pragma once

#include <vector>

#include <QStringList>

class QWidget;

// " Kmean": the cluster number of each object with a fingerprint; the
// cluster count asked for (n / 10 + 1 by default), limited to 1 .. n.
void Pg_KmeanFinger();
// The property chooser, then KmeanPropFinger with the fingerprint's weight
// when " FINGERPRINT" was chosen, else the property list's own k-means.
void Pg_KmeanPropDialog(QWidget* parent);
// " KmeanP" of every live object from its property columns and its weighted
// fingerprint row; the cluster count asked for (n / 10 by default), limited
// to 1 .. n over all n objects of the table.
void KmeanPropFinger(QStringList properties, float weight);
// The rows KmeanPropFinger classifies: one per object of the table, the
// properties' standardised columns (" FINGERPRINT" left out) followed by the
// object's fingerprint row with the weight; returns the row length, 0 and no
// rows when the fingerprints are not ready.
int KmeanPropRows(QStringList properties, float weight, std::vector<float>& rows);
// "SOM" ("row column") and "SOMscore" of each object with a fingerprint, on
// a square map of side floor(sqrt(n / 4)), at least 1.
void Pg_SomClassify();

// Status-bar progress of the map training and of the fingerprint rows:
// "sample:%d radius:%d" through the keep-alive hook.
void Pg_ProgressText(int sample, int radius);
// The keep-alive hook of the plug-in: the text in status field 0, then the
// pending events except user input (the window is redrawn, no command can
// start).  Pg_ClassifyInit installs it; the plug-in's start-up calls that.
void Pg_KeepAliveShow(const char* text);
void Pg_ClassifyInit();
