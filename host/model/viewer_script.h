// The check page's script (three.js and the page's own code, bundled at
// build time), or null when this build has none (npm was not found).
#pragma once

const char* ViewerScript();
