#pragma once
// The style of a lookup: browse only, or with the search area shown.
namespace velka::lookup {

enum pgStyle { pgSingle, pgWordSearch };

} // namespace velka::lookup
