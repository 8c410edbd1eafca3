// The true texture of the ball: a made-up world in equirectangular form
// (longitude across, latitude down), drawn flat with an orthographic
// camera. Oceans and continents from a noise function, ice towards the
// poles, and a graticule every 30 degrees so the geometry shows.
#version 3.7;
#include "functions.inc"
global_settings { assumed_gamma 1.0 }

// The map spans x 0..2 (360 degrees) and y 0..1 (180 degrees).
camera {
  orthographic
  location <1, 0.5, -5>
  look_at <1, 0.5, 0>
  right x * 2
  up y * 1
}

#declare Land = function(x, y, z) {
  f_noise3d(x * 2.6, y * 2.6, 0.4) * 0.7 + f_noise3d(x * 9, y * 9, 3.1) * 0.3
}
#declare Lines = function(x, y, z) {
  max(
    select(abs(x * 6 - floor(x * 6 + 0.5)) - 0.012, 1, 0),
    select(abs(y * 6 - floor(y * 6 + 0.5)) - 0.024, 1, 0))
}

plane {
  z, 0
  texture {
    pigment {
      function { Land(x, y, z) }
      color_map {
        [0.00 srgb <0.02, 0.08, 0.35>]
        [0.50 srgb <0.05, 0.25, 0.60>]
        [0.53 srgb <0.85, 0.80, 0.50>]
        [0.56 srgb <0.20, 0.55, 0.15>]
        [0.68 srgb <0.35, 0.45, 0.10>]
        [0.80 srgb <0.50, 0.32, 0.15>]
        [1.00 srgb <0.95, 0.95, 0.95>]
      }
    }
    finish { ambient 0 diffuse 0 emission 1 }
  }
  // Ice caps above 70 degrees of latitude.
  texture {
    pigment {
      gradient y
      color_map {
        [0.000 rgbt <0.97, 0.97, 1.00, 0>]
        [0.105 rgbt <0.97, 0.97, 1.00, 0>]
        [0.110 rgbt <1, 1, 1, 1>]
        [0.890 rgbt <1, 1, 1, 1>]
        [0.895 rgbt <0.97, 0.97, 1.00, 0>]
        [1.000 rgbt <0.97, 0.97, 1.00, 0>]
      }
    }
    finish { ambient 0 diffuse 0 emission 1 }
  }
  // The graticule.
  texture {
    pigment {
      function { Lines(x, y, z) }
      color_map { [0 rgbt <1, 1, 1, 1>] [1 rgbt <0.9, 0.1, 0.1, 0.2>] }
    }
    finish { ambient 0 diffuse 0 emission 1 }
  }
}
