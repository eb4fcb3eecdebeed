#pragma once
// The form of a chart site as the settings hold it ([sources] chart_page_host and
// chart_data_host): "host" or "host:port", nothing else: no scheme, no path, no blanks, no
// comment after it. The host is a name of letters, digits, '-' and '.', an IPv4 address, or an
// IPv6 address in brackets; the port a number from 1 to 65535.
#include <string>
#include <string_view>

namespace lq {

// Why `value` is no chart site, in words a user can act on; "" when it is one or is empty
// (an empty value means the site is not set).
std::string ChartHostProblem(std::string_view value);

}  // namespace lq
