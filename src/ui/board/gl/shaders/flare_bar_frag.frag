// A flare bar: a thin bright line along the side, at the flare strength.
in vec2 vCorner;
in float vAlpha;
out vec4 fragColor;
void main() {
    float along = 1.0 - abs(vCorner.x);
    float across = exp(-8.0 * vCorner.y * vCorner.y);
    fragColor = vec4(vec3(1.0), vAlpha * along * across * u(11));
}
