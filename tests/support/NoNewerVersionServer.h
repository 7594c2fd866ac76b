#pragma once

// Where the processors a test creates send their update check, so that none
// of them asks the internet and each gets "no newer version" quickly: a
// local server answering 404. The POSIX test server does not build for
// Windows; there a refused connection to a closed local port gives the
// processor the same answer.

#include <string>

#if ! defined (_WIN32)
 #include "LocalHttpServer.h"
#endif

namespace prismora::test
{
    class NoNewerVersionServer
    {
    public:
        // The full update address, path and version query included.
        std::string updateAddress() const
        {
           #if defined (_WIN32)
            // Port 1: below every range handed out for bind(0), so nothing
            // another test starts can be listening there.
            const std::string root = "http://127.0.0.1:1";
           #else
            const std::string root = server.address();
           #endif

            return root + "/prismora_update.php?v=1.0.6";
        }

    private:
       #if ! defined (_WIN32)
        LocalHttpServer server { LocalHttpServer::Mode::answer, 404 };
       #endif
    };
}
