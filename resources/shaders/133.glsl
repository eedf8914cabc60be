// Texture times a uniform colour.
uniform sampler2D base_texture;
uniform vec4 p_colour;
varying vec2 p_textureCoord;

void main() {
    gl_FragColor = texture2D(base_texture, p_textureCoord) * p_colour;
}
