// A wire: a bright core of the wire's width inside a soft carrier glow,
// brighter when hovered or selected, fading where it enters a card. Output
// premultiplied; the passes blend by maximum.
in float vSide;
in float vHalf;
in float vWidth;
in float vCardDist;
flat in float vEdge;
in vec3 vTint;
in float vT;
in float vArc;
flat in vec2 vDash;
out vec4 fragColor;
void main() {
    if (vDash.x > 0.5 && vDash.y > 0.0 && fract(vArc / vDash.y) > 0.5) discard;
    float across = abs(vSide) * vHalf;  // points from the centre line
    float core = 1.0 - smoothstep(vWidth * 0.5 - 0.5 / pixelsPerPoint(), vWidth * 0.5 + 0.5 / pixelsPerPoint(), across);
    float glow = exp(-4.0 * (across * across) / max(vHalf * vHalf, 1e-4));
    float gain = 1.0;
    if (u(12) >= 0.0 && abs(vEdge - u(12)) < 0.5) gain += u(13);
    if (u(14) >= 0.0 && abs(vEdge - u(14)) < 0.5) gain += u(15);
    float fade = mix(1.0, smoothstep(-u(74) - 1.0, 0.0, vCardDist), step(0.001, u(74)));
    float exposure = u(75) > 0.0 ? u(75) : 1.0;
    float a = clamp((core + 0.35 * glow) * gain * fade * exposure, 0.0, 1.0);
    fragColor = vec4(vTint * a, a);
}
