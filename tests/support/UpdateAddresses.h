#pragma once

// Update addresses for tests: the product's path and query behind a server on
// this machine, so no test ever asks the real server. Plain C++: the Windows
// tests and the benchmarks use it too.

#include "ExpectedIdentity.h"

#include <string>

namespace prismora::test
{
    // A port on 127.0.0.1 that nothing listens on. It lies below the range
    // the system hands out for bind(0), so no server of another test running
    // at the same time can ever be given it (a port bound and released again
    // could be, and would then receive this test's request).
    inline int closedLocalPort()
    {
        return 1;
    }

    // "http://127.0.0.1:<port>", with no path.
    inline std::string localOrigin (int port)
    {
        return "http://127.0.0.1:" + std::to_string (port);
    }

    // The update path and query behind an origin such as a test server's address().
    inline std::string updateAddressAt (const std::string& origin)
    {
        return origin + expected::updatePath;
    }

    inline std::string updateAddressOn (int port)
    {
        return updateAddressAt (localOrigin (port));
    }

    // An update address whose connection is refused at once.
    inline std::string refusedUpdateAddress()
    {
        return updateAddressOn (closedLocalPort());
    }
}
