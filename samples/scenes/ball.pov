// A ball with the world map, seen straight on at the equator: the ball
// (radius 1) fills the picture exactly; the front shows the middle half of
// the map (longitudes 90 to 270). Render at 384 x 384.
#include "common.inc"
Front_Camera(2, 2)
sphere {
  0, 1
  texture {
    pigment { image_map { png "world.png" map_type 1 interpolate 2 } }
    finish { Flat }
    // Longitude 180 (the map's middle) faces the camera.
    rotate y * -90
  }
}
