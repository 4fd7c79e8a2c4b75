// The start-up road on the local server: NetFixture's root plus a test
// package whose start script counts its entries, read by every waking root's
// script host, views that record what they show, and an entrance scene that
// makes a root as the client's does.
#pragma once

#include <string>

#include "NetFixture.h"
#include "support/TempDir.h"

namespace TesselTest {

// The global's text in the live script state ("" without one).
std::string Global(const char* name);
// How often the start script's entry ran (0 before the state exists).
int Entered();

class RoadFixture : public NetFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    TempDir package;
};

}  // namespace TesselTest
