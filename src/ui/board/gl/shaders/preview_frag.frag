// The wire being dragged: its colour with soft edges and its dashes.
in vec4 vColour;
in float vSide;
in float vArc;
flat in vec2 vDash;
in float vFlare;
out vec4 fragColor;
void main() {
    if (vDash.x > 0.5 && vDash.y > 0.0 && fract(vArc / vDash.y) > 0.5) discard;
    float edge = 1.0 - smoothstep(0.6, 1.0, abs(vSide));
    fragColor = vec4(vColour.rgb * (1.0 + vFlare), vColour.a * edge);
}
