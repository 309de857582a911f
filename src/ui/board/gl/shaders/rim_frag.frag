// A card's lit rim: light from above shifted by the camera's motion
// (slots 27, 28), in the rim tint (29…31) at the rim intensity (26),
// brighter when selected and where wires touch the card. The wire contacts
// are 6 floats each (x, y, strength, tint r, g, b) in a buffer texture.
uniform samplerBuffer rimContacts;
in float vSide;
in float vNormalY;
in vec2 vBoard;
flat in vec3 vPick;
out vec4 fragColor;
void main() {
    float intensity = u(26);
    if (intensity <= 0.0) discard;
    float top = clamp(0.5 - 0.5 * vNormalY + 0.02 * u(28), 0.0, 1.0);
    vec3 light = u3(29) * (0.35 + 0.65 * top) * (1.0 + 0.8 * vPick.x);
    int first = int(vPick.y);
    int count = min(int(vPick.z), 64);
    for (int i = 0; i < count; ++i) {
        int at = (first + i) * 6;
        vec2 c = vec2(texelFetch(rimContacts, at).r, texelFetch(rimContacts, at + 1).r);
        float strength = texelFetch(rimContacts, at + 2).r;
        vec3 tint = vec3(texelFetch(rimContacts, at + 3).r, texelFetch(rimContacts, at + 4).r,
                         texelFetch(rimContacts, at + 5).r);
        float d = length(vBoard - c);
        light += tint * strength * exp(-d * d / 900.0);
    }
    float edge = 1.0 - smoothstep(0.2, 1.0, abs(vSide));
    fragColor = vec4(light, intensity * edge);
}
