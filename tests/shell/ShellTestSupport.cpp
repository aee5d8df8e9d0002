/*
 * Builds a shared mesh holding one triangle with corners at the origin and one unit along x and y.
 */
#include "ShellTestSupport.h"

std::shared_ptr<ZEL::OMesh> triangleMesh()
{
    auto mesh = std::make_shared<ZEL::OMesh>();
    const auto a = mesh->add_vertex(ZEL::Vec3(0, 0, 0));
    const auto b = mesh->add_vertex(ZEL::Vec3(1, 0, 0));
    const auto c = mesh->add_vertex(ZEL::Vec3(0, 1, 0));
    mesh->add_face(a, b, c);
    return mesh;
}
