// The client: parses its options and runs the start-up (Client.h).
#include "Client.h"

int main(int argc, char** argv) {
    TesselClient::Options options;
    options.packageDir = TESSEL_BUNDLED_PACKAGE;
    switch (TesselClient::ParseOptions(argc, argv, options)) {
        case TesselClient::ParseResult::Help:
            TesselClient::PrintHelp();
            return 0;
        case TesselClient::ParseResult::Error:
            return 2;
        case TesselClient::ParseResult::Run:
            break;
    }
    return TesselClient::RunOnScriptThread(options);
}
