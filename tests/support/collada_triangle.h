#pragma once
// A Collada file of one triangle, (0, 0, 0), (4, 0, 0) and (0, 2, 0), whose normal and texture
// coordinate sources hold one entry each: (0, 0.6, 0.8) and (0, 0). The triangle's corners index
// entries 0, 1 and 2 of every source, so only its first corner finds them; the others read the
// zero entry. Its texture coordinates cover no area.
inline constexpr char kColladaTriangle[] =
    "<COLLADA><library_geometries><geometry id=\"g\"><mesh>"
    "<source id=\"p\"><float_array count=\"9\">0 0 0 4 0 0 0 2 0</float_array></source>"
    "<source id=\"n\"><float_array count=\"3\">0 0.6 0.8</float_array></source>"
    "<source id=\"t\"><float_array count=\"2\">0 0</float_array></source>"
    "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
    "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
    "<input semantic=\"NORMAL\" source=\"#n\" offset=\"0\"/>"
    "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\"/><p>0 0 0 1 0 0 2 0 0</p>"
    "</triangles></mesh></geometry></library_geometries><library_visual_scenes>"
    "<visual_scene><node><instance_geometry url=\"#g\"/></node></visual_scene>"
    "</library_visual_scenes></COLLADA>";
