// A can, a cup or a ball seen as a phone sees it: a pinhole camera a few
// radii away, a little above or below the object's middle, with a lens
// given as its 35 mm equivalent; or (Orthographic = 1) the front view of
// the same object that the module expects, filling the picture.
//
// Declarations (all optional; a scene file may #declare them before
// including this one, or povray's Declare=NAME=VALUE may set the numbers):
//   Shape         0 a can, 1 a cup (a cone), 2 a ball
//   Top_Ratio     the cup's top radius over its bottom radius; above 1 the
//                 cup is wider at the top
//   Distance      the camera's distance from the axis (from the centre of
//                 the ball), in radii of the wider end
//   Elevation     degrees above the object's middle (below when negative)
//   Roll          degrees the camera turns anticlockwise about its view
//                 (the object leans clockwise in the picture)
//   Lens          the 35 mm equivalent focal length, in mm
//   Turn          degrees the object turns about its axis
//   Lit           0 unshaded on the plain backdrop; 1 lit by two lamps,
//                 standing on a checkered floor before a wall, with shadows
//   Orthographic  1 for the front view
//   Texture_File  the texture wrapped round ("label.png"; "world.png" for
//                 the ball), a string, so only from a scene file
//
// The object: the can and the cup are 2.4 high, standing on y = -1.2, the
// wider end of radius 1; the ball has radius 1 around the origin. The
// texture wraps once round (for the ball, an equirectangular map); its
// middle column faces the camera at Turn 0.
#include "common.inc"

#ifndef (Shape) #declare Shape = 0; #end
#ifndef (Top_Ratio) #declare Top_Ratio = 1; #end
#ifndef (Distance) #declare Distance = 7; #end
#ifndef (Elevation) #declare Elevation = 5; #end
#ifndef (Roll) #declare Roll = 0; #end
#ifndef (Lens) #declare Lens = 25; #end
#ifndef (Turn) #declare Turn = 0; #end
#ifndef (Lit) #declare Lit = 0; #end
#ifndef (Orthographic) #declare Orthographic = 0; #end
#ifndef (Texture_File)
  #if (Shape = 2) #declare Texture_File = "world.png"; #else #declare Texture_File = "label.png"; #end
#end

#declare Half_Height = 1.2;
#declare Top_Radius = 1;
#declare Bottom_Radius = 1;
#if (Shape = 1)
  #if (Top_Ratio > 1)
    #declare Bottom_Radius = 1 / Top_Ratio;
  #else
    #declare Top_Radius = Top_Ratio;
  #end
#end
#if (Shape = 2) #declare Floor_Y = -1; #else #declare Floor_Y = -Half_Height; #end

#if (Orthographic)
  #if (Shape = 2) Front_Camera(2, 2) #else Front_Camera(2, 2 * Half_Height) #end
#else
  // A 35 mm equivalent lens is measured on the diagonal of a 36 x 24 mm
  // frame (43.27 mm), whatever the picture's shape: povray's angle is the
  // horizontal one, the picture's width over its diagonal of that.
  #declare Half_Tangent = image_width / sqrt(image_width * image_width + image_height * image_height)
                          * sqrt(36 * 36 + 24 * 24) / 2 / Lens;
  camera {
    perspective
    location <0, Distance * tan(radians(Elevation)), -Distance>
    sky <-sin(radians(Roll)), cos(radians(Roll)), 0>
    right x * image_width / image_height
    up y
    angle 2 * degrees(atan(Half_Tangent))
    look_at <0, 0, 0>
  }
#end

#if (Lit)
  // A lamp high on the left in front, a weaker one on the right, and some
  // light from the room.
  light_source { <-5, 6, -6> color rgb 0.6 }
  light_source { <6, 4, -5> color rgb 0.3 }
  #declare Surface = finish { ambient 0.3 diffuse 0.75 }
  plane {
    y, Floor_Y
    texture {
      pigment { checker color srgb <0.78, 0.74, 0.68> color srgb <0.36, 0.30, 0.26> scale 1.5 }
      finish { Surface }
    }
  }
  plane { z, 6 texture { pigment { color srgb <0.58, 0.66, 0.72> } finish { Surface } } }
#else
  #declare Surface = Flat;
#end

// The texture wrapped round the axis, from y = -1.2 to 1.2 (the ball's
// map round the centre).
#declare Wrapped = texture {
  #if (Shape = 2)
    pigment { image_map { png Texture_File map_type 1 interpolate 2 } }
  #else
    pigment { image_map { png Texture_File map_type 2 interpolate 2 }
              scale <1, 2 * Half_Height, 1> translate <0, -Half_Height, 0> }
  #end
  finish { Surface }
  rotate y * (Turn - 90)
}
#declare Metal = texture { pigment { color srgb <0.72, 0.72, 0.74> } finish { Surface } }

#if (Shape = 2)
  sphere { 0, 1 texture { Wrapped } }
#else
  union {
    #if (Shape = 1)
      cone { <0, -Half_Height, 0>, Bottom_Radius, <0, Half_Height, 0>, Top_Radius open texture { Wrapped } }
    #else
      cylinder { <0, -Half_Height, 0>, <0, Half_Height, 0>, 1 open texture { Wrapped } }
    #end
    disc { <0, Half_Height, 0>, y, Top_Radius texture { Metal } }
    disc { <0, -Half_Height, 0>, -y, Bottom_Radius texture { Metal } }
  }
#end
