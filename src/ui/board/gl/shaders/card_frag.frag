// A card face (premultiplied) at the quad's opacity.
uniform sampler2D tex0;
in vec2 vUV;
in float vAlpha;
out vec4 fragColor;
void main() { fragColor = texture(tex0, vUV) * vAlpha; }
