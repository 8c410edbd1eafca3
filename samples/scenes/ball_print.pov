// The ball of photo.pov printed with tiles (truth/tiles.png), 6 radii from
// its centre at the height of its middle: the tiles' edges crowd into the
// last pixels inside the outline, where an edge search can stop on them.
#declare Shape = 2;
#declare Distance = 6;
#declare Elevation = 0;
#declare Texture_File = "tiles.png";
#include "photo.pov"
