// Lays down a card's depth inside its rounded outline (no colour is written).
in vec2 vOffset;
flat in vec3 vShape;
out vec4 fragColor;
void main() {
    vec2 q = abs(vOffset) - vShape.xy + vShape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    if (d > 0.0) discard;
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
