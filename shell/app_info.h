#pragma once

// Names that identify the application to the configuration store, the About box and the update
// check.
inline constexpr char productName[] = "Velluma";
inline constexpr char applicationKey[] = "SHADEVOX_TRAVO_APP";
inline constexpr char appVersion[] = "1.09";
inline constexpr char companyName[] = "Velluma";
